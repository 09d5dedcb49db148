// Video decoders of other 1990s codecs as speed peers: frames encoded with a named encoder of the
// codec library in the benchmark's set-up, then decoded in a timed loop. Benchmarks only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class SummaryReporter;

struct AvPeerFilm;

struct AvPeerFilmDeleter {
    void operator()(AvPeerFilm *film) const;
};
using AvPeerFilmPtr = std::unique_ptr<AvPeerFilm, AvPeerFilmDeleter>;

// Encodes frames (raw pixels, rows packed, in the encoder's pixel format: "rgb555le", "rgb24", or
// "pal8" with its 256 colours 0x00RRGGBB in palette) with the named encoder and opens its decoder.
// Null, with the reason in *why, when the codec library or the encoder is not there or refuses the
// frames.
AvPeerFilmPtr AvPeerEncode(const char *encoder, const char *pixel_format, int width, int height,
                           const std::vector<std::vector<uint8_t>> &frames, std::string *why,
                           const std::vector<uint32_t> *palette = nullptr);

// Decodes the film's packets once, from its first; returns the pictures decoded (0 on an error). With a
// screen (640 x 480 RGB565), each picture is also copied onto it, converted to 16 bits where it is not,
// as a player shows it; a picture smaller than the screen lands at its top left.
int AvPeerDecodeAll(AvPeerFilm &film, uint16_t *screen = nullptr);
// The pictures and bytes of the encoded film.
int AvPeerFrames(const AvPeerFilm &film);
size_t AvPeerBytes(const AvPeerFilm &film);

// The peer's benchmark: the whole film decoded per iteration, pictures counted as items, and with
// `show` each picture copied onto a 640 x 480 screen as well; a film that could not be made skips with
// its reason.
void AvPeerBenchmark(benchmark::State &state, AvPeerFilm *film, const std::string &why, bool show = false);

// A peer codec beside one of our runs: its encoded film, or why there is none. With `show` its run decodes
// and copies each picture onto the screen, to set beside our decode and screen copy.
struct AvPeer {
    std::string name; // the codec; its run is "peer/<name>"
    std::string ours; // the run of ours it is compared with
    AvPeerFilmPtr film;
    std::string why;
    bool show = false;
    double pixels = 0; // a peer picture's pixels, when they differ from ours
};

// Registers the run "peer/<name>" of each peer; the peers must outlive the runs.
void AvPeerRegister(std::vector<AvPeer> &peers);
// After the runs: each peer's frames/s, Mpixel/s and bytes a picture and ours / peer, named in
// `name_width` columns, our side called `ours_label` (or the run's name when null); or why it did not run.
// Our pictures hold `pixels`. The ratio is of frames where the pictures are the same size or the peer
// shows its pictures on the screen (both sides then fill the same screen), and of pixels otherwise.
void AvPeerSummary(const SummaryReporter &reporter, const std::vector<AvPeer> &peers, double pixels, int name_width,
                   const char *ours_label);
