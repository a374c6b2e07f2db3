// Base64 body lines cut inside a group of four: what a line keeps back for the next one.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace codec {

// Reads the lines of a base64 body as one run of groups where a sender cut a line inside a group.
// A line (trimmed, with what the line before kept back in front of it) whose length is not a
// multiple of 4 and which holds no "=" keeps its last (length mod 4) characters back for the next
// non-empty line. Lines of whole groups, and lines that carry their own padding, are decoded as they
// stand, exactly as when each line decodes by itself.
class Base64LineJoiner {
 public:
  // What to decode of a line now: `head` (kept-back characters and the first ones of the line, at
  // most four; empty when nothing was kept back) followed by `rest`, a view into the line. Decoding
  // head and then rest gives the bytes of decoding their joined text.
  struct Now {
    std::string_view head;
    std::string_view rest;
    bool Empty() const { return head.empty() && rest.empty(); }
  };

  // Takes the next trimmed line (not the end-of-data line "."). The views stay valid until the next
  // call, and `rest` as long as the line.
  Now Take(std::string_view line);

  // Whether characters wait for the next line.
  bool Holding() const { return keptSize_ != 0; }

  // The characters kept back, to be decoded on their own (at the end of the body or before a "."
  // line); nothing is held afterwards. Valid until the next call.
  std::string_view Release();

 private:
  char kept_[3] = {};
  std::size_t keptSize_ = 0;
  char head_[4] = {};
  char released_[3] = {};
};

}  // namespace codec
