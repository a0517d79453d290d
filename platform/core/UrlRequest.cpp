#include "platform/core/UrlRequest.h"

namespace platform {

QByteArray UrlRequest::valueForHttpHeaderField(const QByteArray& field) const {
  for (const auto& [name, value] : headers_)
    if (name.compare(field, Qt::CaseInsensitive) == 0) return value;
  return {};
}

void UrlRequest::setValue(const QByteArray& value, const QByteArray& field) {
  headers_.removeIf([&](const auto& h) { return h.first.compare(field, Qt::CaseInsensitive) == 0; });
  if (!value.isNull()) headers_.append({field, value});
}

QByteArray UrlRequest::formEncode(const FormFields& fields) {
  QByteArray out;
  for (const auto& [name, value] : fields) {
    if (!out.isEmpty()) out += '&';
    out += name.toUtf8().toPercentEncoding();
    out += '=';
    out += value.toUtf8().toPercentEncoding();
  }
  return out;
}

void UrlRequest::setFormFields(const FormFields& fields) {
  method_ = "POST";
  setValue("application/x-www-form-urlencoded", "Content-Type");
  body_ = formEncode(fields);
}

}  // namespace platform
