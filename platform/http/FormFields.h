// Ordered form fields of a urlencoded post and the body they make.
// Used by the HTTP client and by every exchange that posts a form.
#pragma once
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace platform {

class TFormFields {
 public:
  // Replaces the value of an existing name in place, appends a new one; an empty value
  // removes the name, so an empty field is never sent.
  void SetValue(const QString& name, const QString& value);
  // The value of name, or the empty text when it is not in the list.
  QString Value(const QString& name) const;
  int Count() const { return int(fields_.size()); }
  const std::vector<std::pair<QString, QString>>& Items() const { return fields_; }

  // name=value pairs in list order joined by '&'; values percent-encoded, names as they stand.
  QByteArray Body() const;

 private:
  std::vector<std::pair<QString, QString>> fields_;
};

// Printable ASCII stays, except * # % < > [ ] & = +; everything else (blank, controls,
// non-ASCII) becomes its UTF-8 bytes as %XX with upper-case hex digits.
QByteArray EncodeFormValue(const QString& value);

}  // namespace platform
