#pragma once
// A small element tree read with QXmlStreamReader: enough for layouts,
// menus, language files and res.xml, with line numbers for messages.

#include <QString>

#include <optional>
#include <vector>

#include "platform/dui/attributes.h"

namespace dui {

struct XmlNode {
  QString name;
  AttributeList attributes;  // in document order
  std::vector<XmlNode> children;
  QString text;              // character data directly inside the element, trimmed
  qint64 line = 0;

  const QString* Attribute(const QString& attrName) const;  // exact name, or null
  QString AttributeOr(const QString& attrName, const QString& fallback = {}) const;
};

struct XmlDocument {
  XmlNode root;
  QString file;  // empty for text parsed from memory
};

// Null with *error set ("file:line: message", and *errorLine the line) when
// the text is not well formed.
std::optional<XmlDocument> ParseXmlFile(const QString& path, QString* error, qint64* errorLine = nullptr);
std::optional<XmlDocument> ParseXmlText(const QString& text, QString* error, qint64* errorLine = nullptr);

}  // namespace dui
