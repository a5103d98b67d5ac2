#pragma once
// CControlFactory: creates controls by class name. The standard controls are
// registered from the start; the program adds its own with RegistControl.
// Names are compared without regard to case, and a layout element "Name"
// (or "NameUI") also finds a class registered as "CNameUI"; "Name" also
// finds a class registered as "CName" (the device pages).

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace dui {

class CControlUI;

class CControlFactory {
 public:
  using CreateClass = std::function<CControlUI*()>;

  static CControlFactory* GetInstance();
  void RegistControl(const QString& className, CreateClass create);
  // A new control, or null for a name nobody registered.
  CControlUI* CreateControl(const QString& className) const;
  bool IsRegistered(const QString& className) const;
  QStringList GetClassNames() const;

 private:
  CControlFactory();
  const CreateClass* Find(const QString& className) const;
  QHash<QString, CreateClass> creators_;  // lower-case name -> creator
  QStringList names_;
};

}  // namespace dui
