/*
 * Keeps one process-wide table that maps lower-cased class names to creator functions. The table
 * holds the standard controls from first use, and RegistControl adds more. A lookup lower-cases
 * the requested name and tries a few prefixed and suffixed spellings before it gives up.
 * CreateControl hands back a newly allocated control, or null.
 */
#include "platform/dui/control_factory.h"

#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/combo.h"
#include "platform/dui/container.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/list.h"
#include "platform/dui/slider.h"

namespace dui {

CControlFactory* CControlFactory::GetInstance() {
  // The factory is built on the first call, so the standard registrations in the constructor are
  // in place before any lookup.
  static CControlFactory factory;
  return &factory;
}

CControlFactory::CControlFactory() {
  RegistControl(QStringLiteral("Control"), [] { return new CControlUI(); });
  RegistControl(QStringLiteral("Container"), [] { return new CContainerUI(); });
  RegistControl(QStringLiteral("HorizontalLayout"), [] { return new CHorizontalLayoutUI(); });
  RegistControl(QStringLiteral("VerticalLayout"), [] { return new CVerticalLayoutUI(); });
  RegistControl(QStringLiteral("TabLayout"), [] { return new CTabLayoutUI(); });
  RegistControl(QStringLiteral("Label"), [] { return new CLabelUI(); });
  RegistControl(QStringLiteral("Text"), [] { return new CTextUI(); });
  RegistControl(QStringLiteral("Button"), [] { return new CButtonUI(); });
  RegistControl(QStringLiteral("Option"), [] { return new COptionUI(); });
  RegistControl(QStringLiteral("CheckBox"), [] { return new CCheckBoxUI(); });
  RegistControl(QStringLiteral("Edit"), [] { return new CEditUI(); });
  RegistControl(QStringLiteral("RichEdit"), [] { return new CRichEditUI(); });
  RegistControl(QStringLiteral("Combo"), [] { return new CComboUI(); });
  RegistControl(QStringLiteral("List"), [] { return new CListUI(); });
  RegistControl(QStringLiteral("ListLabelElement"), [] { return new CListLabelElementUI(); });
  RegistControl(QStringLiteral("ListContainerElement"), [] { return new CListContainerElementUI(); });
  RegistControl(QStringLiteral("Progress"), [] { return new CProgressUI(); });
  RegistControl(QStringLiteral("Slider"), [] { return new CSliderUI(); });
  RegistControl(QStringLiteral("ColorPalette"), [] { return new CColorPaletteUI(); });
}

void CControlFactory::RegistControl(const QString& className, CreateClass create) {
  // An empty name or an empty function is ignored without a report.
  if (className.isEmpty() || !create) return;
  const QString key = className.toLower();
  // names_ keeps the spelling of the first registration. Registering "Foo" after "foo" replaces
  // the creator but leaves "foo" in the list, so the list never holds duplicates.
  if (!creators_.contains(key)) names_.append(className);
  creators_.insert(key, std::move(create));
}

// Lookup order for "Slider" is "slider", then "csliderui", then "cslider". The first hit wins, so
// a class registered under the plain name shadows the prefixed forms.
const CControlFactory::CreateClass* CControlFactory::Find(const QString& className) const {
  const QString key = className.toLower();
  if (auto it = creators_.constFind(key); it != creators_.constEnd()) return &*it;
  if (auto it = creators_.constFind(QLatin1Char('c') + key + QLatin1String("ui")); it != creators_.constEnd()) return &*it;
  // "Name" also finds "CName" (classes named without the suffix, as the device pages).
  if (auto it = creators_.constFind(QLatin1Char('c') + key); it != creators_.constEnd()) return &*it;
  // "NameUI" also finds "CNameUI" (classes whose layout name keeps the suffix).
  if (key.endsWith(QLatin1String("ui"))) {
    // With "fooUI" the key is "fooui", so this looks up "cfooui", the same key as the previous
    // lookup.
    if (auto it = creators_.constFind(QLatin1Char('c') + key); it != creators_.constEnd()) return &*it;
  }
  return nullptr;
}

CControlUI* CControlFactory::CreateControl(const QString& className) const {
  const CreateClass* create = Find(className);
  // Null when no spelling matched. Otherwise the creator's new control goes to the caller.
  return create ? (*create)() : nullptr;
}

bool CControlFactory::IsRegistered(const QString& className) const { return Find(className) != nullptr; }

// Names in registration order and in their original case, unlike the lower-cased keys used for
// lookup.
QStringList CControlFactory::GetClassNames() const { return names_; }

}  // namespace dui
