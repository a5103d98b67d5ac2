/*
 * Parses argv against one static table of OptionRow entries, each giving a name, a value
 * placeholder, a help line and an apply function that sets a CommandLine field or writes an error.
 * ParseCommandLine accepts "--name value" and "--name=value" and steps over Qt's own options and
 * their values. After the loop it checks the rules that join options. UsageText prints the same
 * table as aligned help, and DevicePageNames and FeatureTabNames supply the allowed values for
 * --page and --tab.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string_view>

namespace shell {
namespace {

struct OptionRow {
  const char* name;
  // The placeholder also names the value in the "needs a value" error.
  const char* value;  // null: a flag
  const char* help;
  // Gets the value (empty for a flag) and the error pointer; returning false stops the parse.
  std::function<bool(CommandLine&, std::string_view, std::string*)> apply;
};

bool OneOf(std::string_view v, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [v](const char* n) { return v == n; });
}

const std::vector<OptionRow>& Options() {
  // A function-local static, built on first use. Each flag lambda returns the result of assigning
  // true, so a flag never fails.
  static const std::vector<OptionRow> rows = {
      {"--help", nullptr, "show this text and exit",
       [](CommandLine& c, std::string_view, std::string*) { return c.help = true; }},
      {"--demo", nullptr, "run with emulated devices (mouse, keyboard, mouse pad, headset) instead of real ones",
       [](CommandLine& c, std::string_view, std::string*) { return c.demo = true; }},
      {"--minimized", nullptr, "start hidden in the tray (as the desktop's autostart does)",
       [](CommandLine& c, std::string_view, std::string*) { return c.minimized = true; }},
      {"--list-hid", nullptr, "list the HID interfaces present and exit",
       [](CommandLine& c, std::string_view, std::string*) { return c.listHid = true; }},
      {"--screenshot", "FILE", "render a window without a display into the PNG file FILE and exit",
       [](CommandLine& c, std::string_view v, std::string* e) {
         // Both "--screenshot=" and an empty following argument reach this check.
         if (v.empty()) {
           *e = "--screenshot needs a file name";
           return false;
         }
         c.screenshot = v;
         return true;
       }},
      {"--window", "main|about|message|colour|styles", "the window --screenshot renders (default: main)",
       [](CommandLine& c, std::string_view v, std::string* e) {
         if (!OneOf(v, {"main", "about", "message", "colour", "styles"})) {
           *e = "--window takes main, about, message, colour or styles";
           return false;
         }
         c.window = v;
         return true;
       }},
      {"--page", "mouse|keyboard|pad|headset", "with --screenshot: show that device's page (use with --demo)",
       [](CommandLine& c, std::string_view v, std::string* e) {
         // Checked against DevicePageNames so the parser and callers share one list; the error
         // text lists the names separately.
         const auto& names = DevicePageNames();
         if (std::find(names.begin(), names.end(), v) == names.end()) {
           *e = "--page takes mouse, keyboard, pad or headset";
           return false;
         }
         c.page = v;
         return true;
       }},
      {"--tab", "light|keys|macro|system|cursor|voice|magic|virtual",
       "with --page: show that feature tab of the page",
       [](CommandLine& c, std::string_view v, std::string* e) {
         const auto& names = FeatureTabNames();
         if (std::find(names.begin(), names.end(), v) == names.end()) {
           *e = "--tab takes light, keys, macro, system, cursor, voice, magic or virtual";
           return false;
         }
         c.tab = v;
         return true;
       }},
      {"--skin", "open|PICTURE|#AARRGGBB|reset",
       "with --screenshot: the skin window open, or the background chosen in it (a picture's name, a colour, reset)",
       [](CommandLine& c, std::string_view v, std::string* e) {
         if (v.empty()) {
           *e = "--skin takes open, a picture's name, a colour #AARRGGBB or reset";
           return false;
         }
         c.skin = v;
         return true;
       }},
  };
  return rows;
}

// Qt's own command-line options; QApplication takes them out of argv.
struct QtOption {
  const char* name;
  bool takesValue;
};
// With takesValue set, the argument after the option is its value and is skipped too.
constexpr QtOption kQtOptions[] = {
    {"-platform", true},     {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},     {"-qwindowtitle", true},  {"-reverse", false},
    {"-session", true},      {"-style", true},              {"-stylesheet", true},    {"-widgetcount", false},
    {"-display", true},      {"-geometry", true},           {"-title", true},         {"-name", true},
    {"-visual", true},       {"-ncols", true},              {"-cmap", false},         {"-nograb", false},
    {"-dograb", false},      {"-sync", false},
};

}  // namespace

const std::vector<std::string>& DevicePageNames() {
  static const std::vector<std::string> names = {"mouse", "keyboard", "pad", "headset"};
  return names;
}

const std::vector<std::string>& FeatureTabNames() {
  static const std::vector<std::string> names = {"light", "keys", "macro", "system",
                                                 "cursor", "voice", "magic", "virtual"};
  return names;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error) {
  CommandLine c;
  // Starts at 1 to skip the program name.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInline = false;
    // Only "--" arguments split at the first '=': "--window=about" gives "--window" and "about",
    // and "--screenshot=a=b.png" gives the value "a=b.png".
    if (const size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    const auto& rows = Options();
    const auto row = std::find_if(rows.begin(), rows.end(), [arg](const OptionRow& r) { return arg == r.name; });
    if (row != rows.end()) {
      std::string_view value;
      if (row->value) {
        if (hasInline) {
          value = inlineValue;
        } else if (i + 1 < argc) {
          // The next argument is taken as it stands, so "--screenshot --demo" sets the file name
          // to "--demo".
          value = argv[++i];
        } else {
          *error = std::string(row->name) + " needs a value (" + row->value + ")";
          return false;
        }
      } else if (hasInline) {
        *error = std::string(row->name) + " takes no value";
        return false;
      }
      if (!row->apply(c, value, error)) return false;
      continue;
    }
    const auto qt = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                 [arg](const QtOption& q) { return arg == q.name || arg.substr(1) == q.name; });
    // A Qt option written with '=', such as "--style=fusion", is reported as unknown.
    if (qt != std::end(kQtOptions) && !hasInline) {
      // When the value is missing, i passes argc and the loop ends.
      if (qt->takesValue) ++i;
      continue;
    }
    *error = "unknown option: " + std::string(argv[i]);
    return false;
  }
  // These checks run after the loop, so the order of the options does not matter.
  if (!c.tab.empty() && c.page.empty()) {
    *error = "--tab works with --page";
    return false;
  }
  if (!c.page.empty() && c.screenshot.empty()) {
    *error = "--page works with --screenshot";
    return false;
  }
  if (c.minimized && !c.screenshot.empty()) {
    *error = "--minimized starts the program in the tray; it does not go with --screenshot";
    return false;
  }
  // window defaults to "main", so --page needs no --window.
  if (!c.page.empty() && c.window != "main") {
    *error = "--page shows a page of the main window; it does not go with --window " + c.window;
    return false;
  }
  *out = std::move(c);
  return true;
}

std::string UsageText(const char* program) {
  std::ostringstream s;
  s << "Usage: " << (program && *program ? program : "talvo-qm640") << " [OPTION]...\n"
    << "Configures the TALVO QM640 mouse, keyboard, mouse pad and headset.\n\nOptions:\n";
  size_t width = 0;
  // The longest left column is "--tab" plus its 50-character value list and a space, 56
  // characters, so help starts at column 60 and "--help" gets 52 spaces.
  for (const OptionRow& r : Options()) width = std::max(width, std::strlen(r.name) + (r.value ? std::strlen(r.value) + 1 : 0));
  for (const OptionRow& r : Options()) {
    std::string left = r.name;
    if (r.value) left += std::string(" ") + r.value;
    // The +2 leaves at least two spaces before each help text.
    s << "  " << left << std::string(width - left.size() + 2, ' ') << r.help << "\n";
  }
  s << "\nQt's own options (-platform NAME, -style NAME, ...) are passed to Qt.\n";
  return s.str();
}

}  // namespace shell
