// Video decoders of other 1990s codecs as speed peers (see av_peer.h).
#include "bench/av_peer.h"
#include "bench/summary.h"

#include <algorithm>
#include <cstdio>

#ifdef KALDER_HAVE_AVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <cstring>

struct AvPeerFilm {
    std::vector<std::vector<uint8_t>> packets;
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *picture = nullptr;
    int frames = 0;
};

// Frees the decoder context, packet and picture, then the film. This also runs when AvPeerEncode
// gives up part way and its unique_ptr drops the film with some of these still null. The
// libavcodec free functions take the address of the pointer and accept a null one.
void AvPeerFilmDeleter::operator()(AvPeerFilm *film) const
{
    avcodec_free_context(&film->decoder);
    av_packet_free(&film->packet);
    av_frame_free(&film->picture);
    delete film;
}

// Runs the whole encoder first and keeps the packets. Only then does it look up and open the
// matching decoder. Each failing step sets *why and returns null, and the film built so far is
// freed by its deleter on that return.
AvPeerFilmPtr AvPeerEncode(const char *encoder_name, const char *pixel_format, int width, int height,
                           const std::vector<std::vector<uint8_t>> &frames, std::string *why,
                           const std::vector<uint32_t> *palette)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(encoder_name);
    const AVPixelFormat format = av_get_pix_fmt(pixel_format);
    if (codec == nullptr || format == AV_PIX_FMT_NONE) {
        *why = std::string("no ") + encoder_name + " encoder";
        return nullptr;
    }
    AVCodecContext *enc = avcodec_alloc_context3(codec);
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = format;
    // The time base is 15 ticks a second, so frame n gets pts n. The encoder is asked for a group
    // of 15 pictures.
    enc->time_base = AVRational{1, 15};
    enc->gop_size = 15;
    AvPeerFilmPtr film(new AvPeerFilm);
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    // ok carries each step's success, and every later libavcodec call is guarded by it. The
    // frame's format and size are set even when the open failed, because they cost nothing.
    bool ok = avcodec_open2(enc, codec, nullptr) == 0;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) == 0;
    // row is the packed length of one input row in plane 0, for example 3 × 320 = 960 bytes for
    // rgb24 at width 320, or 320 for pal8. The frame's own linesize may be larger because of
    // padding.
    const size_t row = size_t(av_image_get_linesize(format, width, 0));
    // Moves every packet the encoder has ready into the film as a byte copy, because the packet is
    // unreferenced and reused straight after. receive stops with a nonzero code once nothing more
    // is ready.
    auto drain = [&] {
        while (avcodec_receive_packet(enc, packet) == 0) {
            film->packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    // Every frame is sent in order. A failure stops the loop but still drains what the encoder has
    // already produced.
    for (size_t n = 0; ok && n < frames.size(); n++) {
        ok = av_frame_make_writable(frame) == 0;
        for (int y = 0; ok && y < height; y++) {
            // The copy goes row by row, since the frame's linesize[0] can exceed row while the
            // input rows are packed back to back.
            std::memcpy(frame->data[0] + size_t(y) * size_t(frame->linesize[0]), frames[n].data() + size_t(y) * row, row);
        }
        // A PAL8 frame keeps its palette in data[1] as 256 four-byte entries. At most 256 entries
        // are copied, and a shorter palette leaves the remaining entries as the buffer had them.
        if (ok && format == AV_PIX_FMT_PAL8 && palette != nullptr && frame->data[1] != nullptr) {
            std::memcpy(frame->data[1], palette->data(), std::min<size_t>(palette->size(), 256) * 4);
        }
        frame->pts = int64_t(n);
        ok = ok && avcodec_send_frame(enc, frame) == 0;
        drain();
    }
    if (ok) {
        // The null frame puts the encoder into draining, so the last drain collects the packets it
        // still holds. This happens only when every frame was accepted.
        avcodec_send_frame(enc, nullptr);
        drain();
    }
    // The encoder's objects are freed on every path, and the film keeps only the packet bytes.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&enc);
    // An encoder that took every frame yet gave no packet counts as a refusal as well.
    if (!ok || film->packets.empty()) {
        *why = std::string(encoder_name) + " refused the frames";
        return nullptr;
    }
    // The decoder is found by the encoder's codec id, so it reads the same bitstream.
    const AVCodec *decoder = avcodec_find_decoder(codec->id);
    film->decoder = decoder != nullptr ? avcodec_alloc_context3(decoder) : nullptr;
    if (film->decoder == nullptr) {
        *why = std::string("no decoder for ") + encoder_name;
        return nullptr;
    }
    film->decoder->width = width;
    film->decoder->height = height;
    // The packets come with no container header, so the decoder is told the size and bits per
    // pixel here: 24 for rgb24, 8 for pal8, and 16 for any other format such as rgb555le.
    film->decoder->bits_per_coded_sample = format == AV_PIX_FMT_RGB24 ? 24 : format == AV_PIX_FMT_PAL8 ? 8 : 16;
    if (avcodec_open2(film->decoder, decoder, nullptr) != 0) {
        *why = std::string("cannot open the ") + encoder_name + " decoder";
        return nullptr;
    }
    film->packet = av_packet_alloc();
    film->picture = av_frame_alloc();
    // This counts the frames handed in, not packets, and AvPeerSummary divides the byte total by
    // it.
    film->frames = int(frames.size());
    return film;
}

// Copies a decoded picture onto the 640 x 480 RGB565 screen: rows of 5-5-5 words turned to 5-6-5,
// RGB bytes and palette indices converted pixel by pixel.
static void ShowPicture(const AVFrame *picture, uint16_t *screen)
{
    // The picture is clipped to the 640 × 480 screen. A smaller picture fills the top left and
    // leaves the rest of the screen as it was.
    const int width = std::min(picture->width, 640), height = std::min(picture->height, 480);
    for (int y = 0; y < height; y++) {
        const uint8_t *row = picture->data[0] + size_t(y) * size_t(picture->linesize[0]);
        uint16_t *to = screen + size_t(y) * 640;
        // For little-endian 5-5-5, red and green move up one bit and blue stays, so green's lowest
        // bit is 0. For example, white 0x7FFF becomes 0xFFC0 | 0x1F = 0xFFDF.
        if (picture->format == AV_PIX_FMT_RGB555LE) {
            for (int x = 0; x < width; x++) {
                const uint16_t v = uint16_t(row[2 * x] | row[2 * x + 1] << 8);
                to[x] = uint16_t((v & 0x7FE0) << 1 | (v & 0x1F));
            }
        } else if (picture->format == AV_PIX_FMT_RGB24) {
            // Each byte keeps its top bits: 5 for red, 6 for green, 5 for blue. For example, (255,
            // 128, 0) gives 31 << 11 | 32 << 5 = 0xFC00.
            for (int x = 0; x < width; x++) {
                to[x] = uint16_t((row[3 * x] >> 3) << 11 | (row[3 * x + 1] >> 2) << 5 | row[3 * x + 2] >> 3);
            }
        } else if (picture->format == AV_PIX_FMT_PAL8) {
            // The decoded PAL8 palette sits in data[1] as 256 native 32-bit entries. Bits 19 to 23
            // are red's top five, 10 to 15 green's top six, and 3 to 7 blue's top five.
            const uint32_t *palette = reinterpret_cast<const uint32_t *>(picture->data[1]);
            for (int x = 0; x < width; x++) {
                const uint32_t c = palette[row[x]];
                to[x] = uint16_t(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
            }
        }
    }
}

int AvPeerDecodeAll(AvPeerFilm &film, uint16_t *screen)
{
    // The flush drops any state left by the previous pass, so each call decodes the film from its
    // first packet as a fresh playback.
    avcodec_flush_buffers(film.decoder);
    int pictures = 0;
    for (std::vector<uint8_t> &bytes : film.packets) {
        // The reusable packet points straight at the film's stored bytes, so no copy is made per
        // iteration.
        film.packet->data = bytes.data();
        film.packet->size = int(bytes.size());
        // A refused packet ends the pass with 0, so that iteration adds no pictures to the
        // benchmark's count.
        if (avcodec_send_packet(film.decoder, film.packet) != 0) {
            return 0;
        }
        // One packet can yield zero or more pictures, and all of them are taken before the next
        // packet is sent.
        while (avcodec_receive_frame(film.decoder, film.picture) == 0) {
            if (screen != nullptr) {
                ShowPicture(film.picture, screen);
            }
            pictures++;
        }
    }
    return pictures;
}

int AvPeerFrames(const AvPeerFilm &film) { return film.frames; }

size_t AvPeerBytes(const AvPeerFilm &film)
{
    // The sum of all packet sizes is the encoded size of the whole film.
    size_t n = 0;
    for (const auto &p : film.packets) {
        n += p.size();
    }
    return n;
}

#else

// Without libavcodec the film is an empty type and AvPeerEncode always returns null with "not
// available", so every peer run skips.
struct AvPeerFilm {};

void AvPeerFilmDeleter::operator()(AvPeerFilm *film) const { delete film; }

AvPeerFilmPtr AvPeerEncode(const char *, const char *, int, int, const std::vector<std::vector<uint8_t>> &,
                           std::string *why, const std::vector<uint32_t> *)
{
    *why = "not available";
    return nullptr;
}

int AvPeerDecodeAll(AvPeerFilm &, uint16_t *) { return 0; }
int AvPeerFrames(const AvPeerFilm &) { return 0; }
size_t AvPeerBytes(const AvPeerFilm &) { return 0; }

#endif

void AvPeerBenchmark(benchmark::State &state, AvPeerFilm *film, const std::string &why, bool show)
{
    // A film that could not be made skips the run with its reason, so the summary later reports it
    // as not available.
    if (film == nullptr) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The screen is allocated only with show. Otherwise it stays empty and the decode gets a null
    // screen.
    std::vector<uint16_t> screen(show ? size_t(640) * 480 : 0);
    int pictures = 0;
    for (auto _ : state) {
        pictures += AvPeerDecodeAll(*film, show ? screen.data() : nullptr);
        benchmark::DoNotOptimize(screen.data());
    }
    // Pictures are summed over all iterations, so items per second means pictures decoded per
    // second.
    state.SetItemsProcessed(pictures);
}

void AvPeerRegister(std::vector<AvPeer> &peers)
{
    for (AvPeer &p : peers) {
        // The lambda captures p by reference. The peers vector must therefore not grow, shrink or
        // be destroyed before the runs finish.
        benchmark::RegisterBenchmark(("peer/" + p.name).c_str(),
                                     [&p](benchmark::State &state) { AvPeerBenchmark(state, p.film.get(), p.why, p.show); });
    }
}

void AvPeerSummary(const SummaryReporter &reporter, const std::vector<AvPeer> &peers, double pixels, int name_width,
                   const char *ours_label)
{
    for (const AvPeer &p : peers) {
        auto it = reporter.figures.find("peer/" + p.name);
        // A peer with no film, or with no figure from its run, prints its reason, or "not run"
        // when it has none.
        if (!p.film || it == reporter.figures.end()) {
            std::printf("%-*s not available (%s)\n", name_width, p.name.c_str(), p.why.empty() ? "not run" : p.why.c_str());
            continue;
        }
        // The peer's picture size is used when it was given, and ours otherwise.
        const double peer_pixels = p.pixels > 0 ? p.pixels : pixels;
        std::string ratio = Ratio(reporter, p.ours, "peer/" + p.name);
        const char *unit = "frames";
        auto ours = reporter.figures.find(p.ours);
        // When the peer does not show its pictures and its pictures differ in size, the ratio
        // becomes pixels per second, ours over the peer's. For example, ours at 100 frames/s of
        // 76800 pixels against a peer at 200 frames/s of 19200 pixels gives 7680000 / 3840000 =
        // 2.00.
        if (!p.show && peer_pixels != pixels && ours != reporter.figures.end()) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", ours->second * pixels / (it->second * peer_pixels));
            ratio = text;
            unit = "pixels";
        }
        // Bytes a picture is the film's byte total over its frame count, and max(…, 1) avoids a
        // division by zero.
        std::printf("%-*s %.0f frames/s, %.1f Mpixel/s, %zu bytes a picture; %s / peer: %s (%s)\n", name_width,
                    p.name.c_str(), it->second, it->second * peer_pixels / 1e6,
                    AvPeerBytes(*p.film) / size_t(std::max(AvPeerFrames(*p.film), 1)),
                    ours_label != nullptr ? ours_label : p.ours.c_str(), ratio.c_str(), unit);
    }
}
