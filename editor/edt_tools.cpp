// The editor's file tools: the screen capture to TGA, and the per-disc asset lists and copy batches.
#include "editor/edt_tools.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dsp.h"
#include "core/file.h"
#include "core/scr.h"
#include "world/level_record.h"
#include "world/prj.h"
#include "world/tex_sample.h"

int32_t EDT_CaptureCounter;

namespace {

constexpr int Part_Count = 5;

// A name field of a record as text: up to its size, or to its terminator.
template <size_t N> std::string field(const char (&name)[N]) { return std::string(name, strnlen(name, N)); }

// The capture's picture, kept between captures so that a capture every frame allocates nothing.
std::vector<uint8_t> capture_bytes;

} // namespace

void EDT_CaptureScreen()
{
    if (SCR_FrameBuffer == nullptr) {
        return;
    }
    const LevelRecord *project = PRJ_Current != nullptr ? PRJ_Current : &PRJ_CurrentRecord;
    const std::string scene = field(project->elements[0].file).substr(0, 3);
    char name[64];
    std::snprintf(name, sizeof name, "data\\tga\\%s_%04ld.tga", scene.c_str(), long(EDT_CaptureCounter));
    EDT_CaptureCounter = int32_t(uint32_t(EDT_CaptureCounter) + 1);

    const uint32_t width = SCR_Width, height = SCR_Height;
    const size_t size = 18 + size_t(width) * height * 3;
    capture_bytes.assign(size, 0);
    uint8_t *out = capture_bytes.data();
    out[2] = 2; // uncompressed true colour
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = 24;
    out[17] = 0x20; // the first row stored is the top one
    out += 18;
    // The channels are shifted up with their low bits left 0. A 15-bit display has its own layout.
    void (*const to_888)(uint32_t *) = DSP_Rgb555 == 1 ? TEX_Rgb555To888 : TEX_Rgb565To888;
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; i++) {
        uint32_t colour = SCR_FrameBuffer[i];
        to_888(&colour);
        *out++ = uint8_t(colour);
        *out++ = uint8_t(colour >> 8);
        *out++ = uint8_t(colour >> 16);
    }

    const int32_t handle = FILE_TryOpen(name, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY);
    if (handle < 0) {
        return;
    }
    FILE_TryWrite(handle, capture_bytes.data(), uint32_t(size));
    FILE_TryClose(handle);
}

namespace {

// The five files of a tool, created before anything is written into them.
struct PartFiles {
    int32_t handles[Part_Count];
    std::string text[Part_Count];
};

// Creates the five files named by the pattern; returns 5, or the number of the first that could not
// be created after closing those before it.
int32_t create_files(PartFiles &files, const char *pattern)
{
    for (int32_t n = 0; n < Part_Count; n++) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, int(n));
        files.handles[n] = FILE_TryOpen(name, O_WRONLY | O_CREAT | O_TRUNC | O_TEXT);
        if (files.handles[n] < 0) {
            for (int32_t k = 0; k < n; k++) {
                FILE_TryClose(files.handles[k]);
            }
            return n;
        }
    }
    return Part_Count;
}

int32_t write_and_close(PartFiles &files)
{
    for (int32_t n = 0; n < Part_Count; n++) {
        FILE_TryWrite(files.handles[n], files.text[n].data(), uint32_t(files.text[n].size()));
        FILE_TryClose(files.handles[n]);
    }
    return Part_Count;
}

// A record's data part picks its files. A part outside 0..4 is treated as part 0, as the install
// cache treats it: it copies nothing for it when a level starts.
int32_t part_of(const LevelRecord &record)
{
    return record.data_part >= 0 && record.data_part < Part_Count ? record.data_part : 0;
}

// A model file name with its last three characters upper-cased (all of a shorter name), and its
// "DAN" twin when that extension is "3DC" (empty otherwise).
struct ModelNames {
    std::string name;
    std::string twin;
};
ModelNames model_names(const std::string &stored)
{
    ModelNames names{stored, {}};
    const size_t from = names.name.size() > 3 ? names.name.size() - 3 : 0;
    for (size_t i = from; i < names.name.size(); i++) {
        names.name[i] = char(std::toupper(static_cast<unsigned char>(names.name[i])));
    }
    if (names.name.size() >= 3 && names.name.compare(from, 3, "3DC") == 0) {
        names.twin = names.name.substr(0, from) + "DAN";
    }
    return names;
}

// The model files a project record lists: its elements in use, then its level mesh.
std::vector<std::string> model_files(const LevelRecord &record)
{
    std::vector<std::string> files;
    for (const ElementRecord &element : record.elements) {
        if ((element.flags_a & 1) != 0) {
            files.push_back(field(element.file));
        }
    }
    const std::string mesh = field(record.hero_model);
    if (!mesh.empty()) {
        files.push_back(mesh);
    }
    return files;
}

// "COPY <folder>\<name> D:\CDn\<folder>" for each disc the part goes to, CD1 first.
void add_copies(std::string &text, int32_t part, const char *folder, const std::string &name)
{
    const bool cd1 = part <= 2;
    const bool cd2 = part == 0 || part >= 3;
    for (int disc = 1; disc <= 2; disc++) {
        if ((disc == 1 && cd1) || (disc == 2 && cd2)) {
            text += std::string("COPY ") + folder + "\\" + name + " D:\\CD" + char('0' + disc) + "\\" + folder + "\r\n";
        }
    }
}

} // namespace

int32_t EDT_WriteAssetLists()
{
    PartFiles files;
    const int32_t created = create_files(files, "listL%d.txt");
    if (created != Part_Count) {
        return created;
    }
    for (const LevelRecord &record : PRJ_EditorTable) {
        if ((record.flags & 1) == 0) {
            continue;
        }
        std::string &text = files.text[part_of(record)];
        for (const std::string &file : model_files(record)) {
            const ModelNames names = model_names(file);
            text += "DATA\\3DC\\" + names.name + "\r\n";
            if (!names.twin.empty()) {
                text += "DATA\\3DC\\" + names.twin + "\r\n";
            }
        }
        const std::string anim = field(record.anim_film);
        if (!anim.empty()) {
            text += "DATA\\ANIM\\" + anim + "\r\n";
        }
    }
    // The two hero models go with every level.
    files.text[0] += "DATA\\3DC\\XH_.dan\r\nDATA\\3DC\\MHE.dan\r\n";
    return write_and_close(files);
}

int32_t EDT_WriteCopyBatches()
{
    PartFiles files;
    const int32_t created = create_files(files, "copyL%d.bat");
    if (created != Part_Count) {
        return created;
    }
    for (const LevelRecord &record : PRJ_EditorTable) {
        if ((record.flags & 1) == 0) {
            continue;
        }
        const int32_t part = part_of(record);
        std::string &text = files.text[part];
        for (const std::string &file : model_files(record)) {
            const ModelNames names = model_names(file);
            add_copies(text, part, "DATA\\3DC", names.name);
            if (!names.twin.empty()) {
                add_copies(text, part, "DATA\\3DC", names.twin);
            }
        }
        // An empty name would copy the whole folder: only names that are there are copied.
        const std::string anim = field(record.anim_film);
        if (!anim.empty()) {
            add_copies(text, part, "DATA\\ANIM", anim);
        }
        const std::string film = field(record.film_name);
        if (!film.empty()) {
            add_copies(text, part, "DATA\\HNM", film);
        }
        for (const TRG_SourceRecord &trigger : record.triggers) {
            const std::string trigger_film = field(trigger.film);
            if ((trigger.flags & 1) != 0 && !trigger_film.empty()) {
                add_copies(text, part, "DATA\\HNM", trigger_film);
            }
        }
    }
    files.text[0] += "COPY DATA\\3DC\\XH_.dan D:\\CD1\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\MHE.dan D:\\CD1\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\XH_.dan D:\\CD2\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\MHE.dan D:\\CD2\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\DIALOG.DRD D:\\CD1\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\DIALOG.DRD D:\\CD2\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\*.3DC D:\\CD1\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\*.3DM D:\\CD1\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\*.3DC D:\\CD2\\DATA\\3DC\r\n"
                     "COPY DATA\\3DC\\*.3DM D:\\CD2\\DATA\\3DC\r\n"
                     "COPY DATA\\HNM\\GENERIC.* D:\\CD1\\DATA\\HNM\r\n"
                     "COPY DATA\\HNM\\GENERIC.* D:\\CD2\\DATA\\HNM\r\n";
    return write_and_close(files);
}
