#pragma once
// CDialogBuilder: builds controls from a layout (see docs/layout-format.md).
//
// Elements name control classes. Standard classes and those registered
// with CControlFactory are created directly; for any other name the builder
// asks its IDialogBuilderCallback. What the builder cannot use (unknown
// classes, attributes or values, missing includes and images) is collected
// as issues with file and line, and written to the debug output; the rest of
// the layout is still built.

#include <QString>

#include <functional>
#include <vector>

namespace dui {

class CControlUI;
class CPaintManagerUI;
struct XmlNode;

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(const QString& className) = 0;
};

struct BuildIssue {
  QString file;
  qint64 line = 0;
  QString message;
  QString ToString() const;
};

class CDialogBuilder {
 public:
  // xml: an id of "res.xml", a layout file relative to the skin folder
  // ("XML\DeviceXml\mousedevice.xml" works too), or layout text starting with
  // '<'. With a parent container, the layout's top controls are added to it.
  // Returns the first top control, or null when nothing could be built.
  CControlUI* Create(const QString& xml, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

  const std::vector<BuildIssue>& GetIssues() const { return issues_; }
  QString GetLastErrorMessage() const;

  // For checking layouts: attributes this accepts are not reported even when
  // the control does not know them (classes declared but not linked in).
  using AttributeFilter = std::function<bool(const QString& element, const QString& attribute)>;
  void SetAcceptedAttributes(AttributeFilter filter) { accept_ = std::move(filter); }

  // Reads a theme (<Theme> with <Font>, <Default> and <Style>) into the
  // shared tables of every window.
  static bool LoadTheme(const QString& path, std::vector<BuildIssue>* issues = nullptr);

 private:
  struct Context;
  CControlUI* BuildFile(const QString& xml, Context& ctx, CControlUI* parent);
  CControlUI* BuildElement(const XmlNode& node, Context& ctx, CControlUI* parent);
  void BuildChildren(const XmlNode& node, Context& ctx, CControlUI* control);
  void ApplyAttributes(const XmlNode& node, Context& ctx, CControlUI* control);
  void ApplyWindow(const XmlNode& node, Context& ctx);
  bool ApplyResourceElement(const XmlNode& node, Context& ctx, bool sharedDefault);
  void CheckImage(const XmlNode& node, Context& ctx, const QString& attribute, const QString& value);
  void Issue(const Context& ctx, qint64 line, const QString& message);

  std::vector<BuildIssue> issues_;
  AttributeFilter accept_;
  int depth_ = 0;
};

}  // namespace dui
