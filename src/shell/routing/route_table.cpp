/*
 * Matches a notification's type and sender name against the route rows, and tests a row's device
 * gate against the selected device's kind.
 */
#include "shell/routing/route_table.h"

#include <string>

#include "config_store/text_util.h"

namespace shell::routing {

bool SplitRouteName(const QString& name, QString& prefix, int& number) {
  const std::wstring wide = name.toStdWString();
  std::wstring head;
  int value = 0;
  if (!config_store::SplitIndexedName(wide, head, value)) return false;
  // The split takes whatever digits follow the underscore and calls "none" 0;
  // a name is indexed only when digits, and nothing else, follow it.
  const std::wstring tail = wide.substr(head.size());
  // The name counts as indexed only when what follows head is non-empty and all decimal digits;
  // otherwise prefix and number are left untouched.
  if (tail.empty()) return false;
  for (wchar_t c : tail) {
    if (c < L'0' || c > L'9') return false;
  }
  prefix = QString::fromStdWString(head);
  number = value;
  return true;
}

namespace {

bool SameName(const QString& a, const char* b, bool caseSensitive) {
  return a.compare(QLatin1String(b), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

}  // namespace

RouteMatch FindRoute(const std::vector<RouteRow>& rows, const QString& type, const QString& name) {
  QString prefix;
  // Stays -1 for names that are not indexed; only prefix rows use it.
  int number = -1;
  const bool indexed = SplitRouteName(name, prefix, number);
  for (const RouteRow& row : rows) {
    if (type != QLatin1String(row.type)) continue;
    // A row without a name takes every sender of its type, so it shadows every later row of that
    // type.
    if (!row.name) return {&row, -1};
    if (row.match == Match::kExact) {
      if (SameName(name, row.name, row.caseSensitive)) return {&row, -1};
    } else if (indexed && SameName(prefix, row.name, row.caseSensitive)) {
      return {&row, number};
    }
  }
  return {};
}

bool GatePasses(Gate gate, DeviceKind kind) {
  switch (gate) {
    case Gate::kNone: return true;
    // kOther devices pass only this gate, not the mouse or keyboard gates.
    case Gate::kAnyDevice: return kind != DeviceKind::kNone;
    case Gate::kMouse: return kind == DeviceKind::kMouse;
    case Gate::kKeyboard: return kind == DeviceKind::kKeyboard;
  }
  return false;
}

}  // namespace shell::routing
