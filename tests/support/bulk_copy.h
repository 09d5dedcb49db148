// Copies of whole frames and file images for the fixtures. A vector's copy and insert move through
// memmove, which the address sanitizer's checked builds do a byte at a time; memcpy keeps the
// sanitizer's range checks and copies at full speed. Only for buffers that do not overlap.
#pragma once

#include <cstring>
#include <vector>

namespace kalder_test {

// `to` becomes a copy of the `count` elements at `from`.
template <typename T> void CopyInto(std::vector<T> &to, const T *from, size_t count)
{
    // A vector that has the size already is not filled first (the checked builds fill element by
    // element).
    if (to.size() != count) {
        to.resize(count);
    }
    if (count > 0) {
        std::memcpy(to.data(), from, count * sizeof(T));
    }
}

template <typename T> void CopyInto(std::vector<T> &to, const std::vector<T> &from)
{
    CopyInto(to, from.data(), from.size());
}

// The `count` elements at `from` added at the end of `to`.
template <typename T> void AppendTo(std::vector<T> &to, const T *from, size_t count)
{
    const size_t at = to.size();
    to.resize(at + count);
    if (count > 0) {
        std::memcpy(to.data() + at, from, count * sizeof(T));
    }
}

} // namespace kalder_test
