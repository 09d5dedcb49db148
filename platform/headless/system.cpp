// Headless process services: a captured standard output, an exit that tests can catch, a heap that
// tests can run out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sanitizer/asan_interface.h>
#endif

#include "plat/system.h"
#include "plat/test.h"

#include "internal.h"

namespace {
std::string captured_stdout;
std::string captured_stderr;
test::ExitHook exit_hook;
size_t fail_size;
int fail_skip = -1;
size_t heap_blocks;

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every large block is a new mapping, faulted in page by page and unmapped
// later with every core's address cache flushed, and the tests start the game (its 3D heap of 7.85 MB,
// the arena, the frames) hundreds of times a process. A freed block of 1 MB or more is therefore kept
// here, poisoned so that a use after its free is still reported, and handed out again for a request
// of its size as the sanitizer hands out a new one: the first 4 KB filled with 0xBE, the rest zero.
struct KeptBlock {
    void *block;
    size_t size;
};
constexpr size_t kKeepFrom = size_t(1) << 20;
constexpr size_t kKeepAtMost = 8;
// A plain array, oldest first: it has no destructor, so the blocks stay reachable for the leak check
// that runs after the program's own.
KeptBlock kept_blocks[kKeepAtMost];
size_t kept_count;

void forget_kept(size_t i)
{
    std::memmove(&kept_blocks[i], &kept_blocks[i + 1], (kept_count - i - 1) * sizeof(KeptBlock));
    kept_count--;
}

void *take_kept(size_t size)
{
    for (size_t i = 0; i < kept_count; i++) {
        if (kept_blocks[i].size == size) {
            void *block = kept_blocks[i].block;
            forget_kept(i);
            ASAN_UNPOISON_MEMORY_REGION(block, size);
            const size_t filled = size < 4096 ? size : 4096;
            std::memset(block, 0xBE, filled);
            std::memset(static_cast<uint8_t *>(block) + filled, 0, size - filled);
            return block;
        }
    }
    return nullptr;
}

bool keep(void *block)
{
    const size_t size = malloc_usable_size(block);
    if (size < kKeepFrom) {
        return false;
    }
    if (kept_count == kKeepAtMost) {
        ASAN_UNPOISON_MEMORY_REGION(kept_blocks[0].block, kept_blocks[0].size);
        std::free(kept_blocks[0].block);
        forget_kept(0);
    }
    ASAN_POISON_MEMORY_REGION(block, size);
    kept_blocks[kept_count++] = {block, size};
    return true;
}
#else
void *take_kept(size_t) { return nullptr; }
bool keep(void *) { return false; }
#endif
} // namespace

void PLAT_Exit(int code)
{
    if (exit_hook != nullptr) {
        exit_hook(code);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit: the game's own shutdown has run or been skipped on purpose; nothing else may run now.
    _exit(code);
}

void PLAT_WriteStdout(const char *text) { captured_stdout += text; }

void PLAT_WriteStderr(const char *text) { captured_stderr += text; }

void *PLAT_HeapAlloc(size_t size)
{
    if (fail_skip >= 0 && size == fail_size) {
        if (fail_skip == 0) {
            fail_skip = -1;
            return nullptr;
        }
        fail_skip--;
    }
    void *block = take_kept(size);
    if (block == nullptr) {
        block = std::malloc(size);
    }
    if (block != nullptr) {
        heap_blocks++;
    }
    return block;
}

void PLAT_HeapFree(void *block)
{
    if (block != nullptr) {
        heap_blocks--;
        if (keep(block)) {
            return;
        }
    }
    std::free(block);
}

void *PLAT_HeapRealloc(void *block, size_t size)
{
    void *moved = std::realloc(block, size);
    if (block == nullptr && moved != nullptr) {
        heap_blocks++;
    }
    return moved;
}

void HL_ClearOutput()
{
    captured_stdout.clear();
    captured_stderr.clear();
}

void HL_ResetSystem()
{
    HL_ClearOutput();
    exit_hook = nullptr;
    fail_skip = -1;
    fail_size = 0;
}

namespace test {

const std::string &Stdout() { return captured_stdout; }
size_t HeapBlocksInUse() { return heap_blocks; }
const std::string &Stderr() { return captured_stderr; }
void SetExitHook(ExitHook hook) { exit_hook = hook; }
void ThrowOnExit(int code) { throw ExitCalled{code}; }

void FailHeapAlloc(size_t size, int skip)
{
    fail_size = size;
    fail_skip = skip;
}

} // namespace test
