// Base64 (RFC 4648, standard alphabet "A-Z a-z 0-9 + /", "=" padding) over
// nettle. Encoding always pads to a multiple of 4 characters. Decoding
// behaves like a typical platform decoder: it skips white space, requires correct padding and refuses everything else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

// The Base64 text of `bytes`, padded with "=" to a multiple of 4 characters.
std::string Base64Encode(std::string_view bytes);

// The bytes of the Base64 `text`, or nullopt when it is not valid Base64.
// NOTE: space, tab, CR and LF anywhere are skipped; what is left must be a
// multiple of 4 characters of the standard alphabet (the empty text gives no
// bytes), with "=" only as the last one or two characters. Unused low bits
// before the padding ("QR==" for "A") are ignored, as platform decoders do.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace engine::crypto
