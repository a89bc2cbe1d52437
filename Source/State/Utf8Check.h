#pragma once

#include <cstddef>

namespace SafeDocumentReader
{
// Whether bytes are well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUtf8 (const void* data, size_t numBytes);
} // namespace SafeDocumentReader
