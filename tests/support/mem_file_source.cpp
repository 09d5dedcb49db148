// A file source for the 3D library that serves files from memory (see mem_file_source.h).
#include "tests/support/mem_file_source.h"

#include <cctype>
#include <cstring>
#include <map>

#include "tests/support/bulk_copy.h"

namespace kalder_test {

namespace {

// The map is built on the first call and shared by every function below; its keys are names as
// key() folds them.
std::map<std::string, std::vector<uint8_t>> &files()
{
    static std::map<std::string, std::vector<uint8_t>> the_files;
    return the_files;
}

// Bytes served for any .3DM name the map lacks; while empty, no such fallback is made.
std::vector<uint8_t> &any_material()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

// Every MemFileSource call is appended here, hits and misses alike, until MemFiles_Clear empties
// it.
std::vector<FileRequest> &requests()
{
    static std::vector<FileRequest> the_requests;
    return the_requests;
}

// Drops everything up to the last slash or backslash and upper-cases the rest, so
// "data\models\Hero.3dm" and "HERO.3DM" share one entry.
std::string key(const std::string &name)
{
    size_t slash = name.find_last_of("\\/");
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char &c : last) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return last;
}

} // namespace

void MemFiles_Clear()
{
    files().clear();
    any_material().clear();
    requests().clear();
}

void MemFiles_Add(const std::string &name, const std::vector<uint8_t> &bytes) { CopyInto(files()[key(name)], bytes); }

void MemFiles_SetAnyMaterial(const std::vector<uint8_t> &bytes) { any_material() = bytes; }

const std::vector<FileRequest> &MemFiles_Requests() { return requests(); }

int32_t MemFileSource(const char *name, void *destination, int32_t room)
{
    requests().push_back({name, room});
    // An empty name is still logged, but it gets 0 without any lookup.
    if (name[0] == 0) {
        return 0;
    }
    std::string k = key(name);
    auto it = files().find(k);
    const std::vector<uint8_t> *bytes = it != files().end() ? &it->second : nullptr;
    // After folding, only names ending in .3DM fall back, so "rock.3dm" gets the fallback bytes
    // while "rock.3ds" gets -1.
    if (bytes == nullptr && !any_material().empty() && k.size() >= 4 && k.compare(k.size() - 4, 4, ".3DM") == 0) {
        bytes = &any_material();
    }
    if (bytes == nullptr) {
        return -1;
    }
    // Nothing is copied when the stored size reaches room: 100 stored bytes with room 100 return
    // 0.
    if (int64_t(bytes->size()) >= room) {
        return 0;
    }
    // Only the bytes past the first 8 are copied, yet the full size is returned: 20 stored bytes
    // copy 12 and return 20.
    if (bytes->size() > 8) {
        std::memcpy(destination, bytes->data() + 8, bytes->size() - 8);
    }
    return int32_t(bytes->size());
}

} // namespace kalder_test
