// Where the part rules look for a field's value.
#include "mime/field_value.h"

#include "text/text_operations.h"

namespace mime {

bool FieldValueStartsWith(std::string_view line, std::string_view field, std::string_view value) {
  if (!text::StartsWithNoCase(line, field)) return false;
  std::size_t at = field.size();
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return text::StartsWithNoCase(line.substr(at), value);
}

bool HasFieldValueStartingWith(std::string_view header, std::string_view field, std::string_view value) {
  // Only lines that hold the field's name are looked at.
  for (std::size_t at = text::FindNoCase(header, field); at != std::string_view::npos;
       at = text::FindNoCase(header, field, at + 1)) {
    if ((at == 0 || header[at - 1] == '\n') && FieldValueStartsWith(header.substr(at), field, value)) return true;
  }
  return false;
}

}  // namespace mime
