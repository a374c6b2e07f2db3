// The "boundary=" parameter of a multipart Content-Type.
#include "mime/boundary.h"

#include "text/text_operations.h"

namespace mime {

bool ExtractBoundary(std::string_view line, std::string& delimiter) {
  delimiter.clear();
  constexpr std::string_view kName = "boundary=";
  const std::size_t at = text::FindNoCase(line, kName);
  if (at == std::string_view::npos) return false;
  std::string_view value = line.substr(at + kName.size());
  if (std::size_t semicolon = text::Find(value, ";"); semicolon != std::string_view::npos)
    value = value.substr(0, semicolon);
  // A quoted value loses its first and last byte; the closing quote is expected to end it.
  if (!value.empty() && value.front() == '"') value = value.size() >= 2 ? value.substr(1, value.size() - 2) : "";
  if (value.empty()) return false;
  delimiter.reserve(value.size() + 4);
  delimiter.append("--").append(value).append("--");
  return true;
}

}  // namespace mime
