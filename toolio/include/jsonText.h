// Texts and paths in the JSON the migration program and the inspector write.
//
// JSON holds Unicode text, but a name or a message from a site's files is
// bytes, not always UTF-8. One convention for both programs, from which a
// script gets the exact bytes back:
//   - bytes that are valid UTF-8 are a JSON string, as they are;
//   - any other bytes are an object {"bytes": "<hex>", "text": "<lossy>"}:
//     "bytes" every byte as two lowercase hexadecimal digits, "text" the same
//     bytes with each one that is not part of valid UTF-8 shown as U+FFFD,
//     for reading only.
// In Python: bytes.fromhex(v["bytes"]) if isinstance(v, dict) else v.encode().
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

// Whether bytes are valid UTF-8: no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view bytes);

// bytes as JSON, by the convention above.
nlohmann::json jsonText(std::string_view bytes);

// The bytes a JSON value of that convention stands for; false when value is
// neither a string nor such an object.
bool bytesOfJsonText(const nlohmann::json& value, std::string& bytes);
