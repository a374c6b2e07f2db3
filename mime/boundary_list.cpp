// The closing delimiters of the multipart boundaries met so far in a message.
#include "mime/boundary_list.h"

#include "mime/boundary.h"
#include "text/text_operations.h"

namespace mime {

void BoundaryList::AddFrom(std::string_view line) {
  if (!text::ContainsNoCase(line, "boundary=")) return;
  std::string delimiter;
  if (ExtractBoundary(line, delimiter)) delimiters_.insert(std::move(delimiter));
}

bool BoundaryList::IsBoundaryLine(std::string_view line) const {
  if (line.size() < 2 || line[0] != '-' || line[1] != '-') return false;
  if (delimiters_.find(line) != delimiters_.end()) return true;
  key_.assign(line).append("--");
  return delimiters_.find(std::string_view(key_)) != delimiters_.end();
}

}  // namespace mime
