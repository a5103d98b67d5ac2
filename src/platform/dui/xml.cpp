/*
 * Reads XML, from a file or from memory, into a tree of XmlNode values that keeps each element's
 * name, its attributes in document order, its trimmed text and its line number. Both entry points
 * hand a QXmlStreamReader to one shared parser. The parser walks start and end elements with a
 * stack of pointers into the tree it is building. A reader error, or input with no root element,
 * becomes a null result with a "file:line: message" text.
 */
#include "platform/dui/xml.h"

#include <QFile>
#include <QXmlStreamReader>

namespace dui {

// A linear scan that returns the first attribute whose qualified name matches exactly, so a
// repeated name after it is never returned.
const QString* XmlNode::Attribute(const QString& attrName) const {
  for (const auto& [n, v] : attributes) {
    if (n == attrName) return &v;
  }
  return nullptr;
}

QString XmlNode::AttributeOr(const QString& attrName, const QString& fallback) const {
  const QString* v = Attribute(attrName);
  return v ? *v : fallback;
}

namespace {

std::optional<XmlDocument> Parse(QXmlStreamReader& reader, const QString& file, QString* error, qint64* errorLine) {
  XmlDocument doc;
  doc.file = file;
  // Holds the open elements from the root to the innermost one. Pushing a child may move that
  // parent's earlier children, but those are already closed and off the stack, so the pointers
  // kept here stay valid.
  std::vector<XmlNode*> stack;
  bool haveRoot = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      XmlNode node;
      node.name = reader.name().toString();
      node.line = reader.lineNumber();
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        node.attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
      }
      if (stack.empty()) {
        if (haveRoot) break;  // the reader reports the second root as an error
        doc.root = std::move(node);
        haveRoot = true;
        stack.push_back(&doc.root);
      } else {
        stack.back()->children.push_back(std::move(node));
        stack.push_back(&stack.back()->children.back());
      }
    } else if (reader.isEndElement()) {
      if (!stack.empty()) {
        // Text is trimmed only when the element closes, so character data split by child elements
        // is joined first: "<a> x <b/> y </a>" gives "x  y".
        stack.back()->text = stack.back()->text.trimmed();
        stack.pop_back();
      }
    } else if (reader.isCharacters() && !stack.empty()) {
      stack.back()->text += reader.text();
    }
  }
  // Empty or whitespace-only input reads without a reader error but never sets haveRoot, so it is
  // reported here as "no root element".
  if (reader.hasError() || !haveRoot) {
    if (errorLine) *errorLine = reader.lineNumber();
    if (error) {
      const QString where = file.isEmpty() ? QStringLiteral("<text>") : file;
      const QString what = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
      *error = QStringLiteral("%1:%2: %3").arg(where).arg(reader.lineNumber()).arg(what);
    }
    return std::nullopt;
  }
  return doc;
}

}  // namespace

std::optional<XmlDocument> ParseXmlFile(const QString& path, QString* error, qint64* errorLine) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: cannot be read").arg(path);
    if (errorLine) *errorLine = 0;
    return std::nullopt;
  }
  QXmlStreamReader reader(&f);
  return Parse(reader, path, error, errorLine);
}

std::optional<XmlDocument> ParseXmlText(const QString& text, QString* error, qint64* errorLine) {
  QXmlStreamReader reader(text);
  return Parse(reader, QString(), error, errorLine);
}

}  // namespace dui
