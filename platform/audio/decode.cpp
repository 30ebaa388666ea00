#include "platform/audio/decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

#include "platform/log/log.h"

namespace marquo::audio {
namespace {

void fail(const std::filesystem::path& file, const char* call, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  log::systemLog("[MarquoEngine] " + std::string(call) + " " + file.string() + " failed: " + text,
                 log::Level::Error);
}

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ResamplerFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// Converts decoded frames to interleaved floats. It takes its shape from the first frame, which
// says what the decoder really delivers; a later frame of another layout, sample format or rate
// does not fit, since converting it as the first would read planes it lacks.
class Converter {
 public:
  Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { av_channel_layout_uninit(&mLayout); }

  bool started() const { return mResampler != nullptr; }
  int rate() const { return mRate; }
  int channels() const { return mLayout.nb_channels; }

  // Takes the shape of `first`; on failure the error, with the failed call in `call`.
  int start(const AVFrame* first, const char** call) {
    *call = "av_channel_layout_copy";
    if (int e = av_channel_layout_copy(&mLayout, &first->ch_layout); e < 0) return e;
    mFormat = first->format;
    mRate = first->sample_rate;
    SwrContext* made = nullptr;
    *call = "swr_alloc_set_opts2";
    if (int e = swr_alloc_set_opts2(&made, &mLayout, AV_SAMPLE_FMT_FLT, mRate, &mLayout,
                                    static_cast<AVSampleFormat>(mFormat), mRate, 0, nullptr);
        e < 0) {
      return e;
    }
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(made);
    *call = "swr_init";
    if (int e = swr_init(resampler.get()); e < 0) return e;
    mResampler = std::move(resampler);
    return 0;
  }

  bool fits(const AVFrame* frame) const {
    return frame->format == mFormat && frame->sample_rate == mRate &&
           av_channel_layout_compare(&frame->ch_layout, &mLayout) == 0;
  }

  // Appends one frame that fits.
  bool append(const AVFrame* frame, std::vector<float>& out) const {
    const auto width = static_cast<std::size_t>(channels());
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(frame->nb_samples) * width);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + at);
    int converted = swr_convert(mResampler.get(), &target, frame->nb_samples,
                                const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) return false;
    out.resize(at + static_cast<std::size_t>(converted) * width);
    return true;
  }

 private:
  std::unique_ptr<SwrContext, ResamplerFreer> mResampler;
  AVChannelLayout mLayout{};
  int mFormat = AV_SAMPLE_FMT_NONE;
  int mRate = 0;
};

// AAC decoders deliver the encoder's end padding as sound, up to a frame of 1024 samples; the
// container's stream length says where the real sound ends, so that a looped file has no
// silent gap at its seam. That length passes through the movie's millisecond timescale, so it
// may fall up to a millisecond short of the true end: a difference within that is rounding,
// not padding, and the decoded length stands (a file of whole AAC frames decodes exactly). A
// length guessed from the bit rate (a bare stream with no container) says nothing.
void trimToStreamLength(const AVFormatContext* format, const AVStream* stream, Pcm& pcm) {
  if (format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return;
  if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || pcm.rate <= 0 || pcm.channels <= 0)
    return;
  const std::int64_t frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, pcm.rate});
  const std::int64_t rounding = (pcm.rate + 999) / 1000;
  const auto decoded = static_cast<std::int64_t>(pcm.frames());
  if (frames <= 0 || decoded - frames <= rounding) return;
  pcm.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(pcm.channels));
}

}  // namespace

std::optional<Pcm> decodeFile(const std::filesystem::path& file) {
  AVFormatContext* opened = nullptr;
  if (int e = avformat_open_input(&opened, file.c_str(), nullptr, nullptr); e < 0) {
    fail(file, "avformat_open_input", e);
    return std::nullopt;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
  if (int e = avformat_find_stream_info(format.get(), nullptr); e < 0) {
    fail(file, "avformat_find_stream_info", e);
    return std::nullopt;
  }
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) {
    fail(file, "av_find_best_stream", stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND);
    return std::nullopt;
  }
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder) {
    fail(file, "avcodec_alloc_context3", AVERROR(ENOMEM));
    return std::nullopt;
  }
  if (int e = avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar); e < 0) {
    fail(file, "avcodec_parameters_to_context", e);
    return std::nullopt;
  }
  if (int e = avcodec_open2(decoder.get(), codec, nullptr); e < 0) {
    fail(file, "avcodec_open2", e);
    return std::nullopt;
  }

  Pcm pcm;
  pcm.rate = decoder->sample_rate;
  pcm.channels = decoder->ch_layout.nb_channels;
  Converter converter;

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!packet || !frame) {
    fail(file, "av_packet_alloc", AVERROR(ENOMEM));
    return std::nullopt;
  }
  auto drain = [&]() -> bool {
    for (;;) {
      int e = avcodec_receive_frame(decoder.get(), frame.get());
      if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
      if (e < 0) {
        fail(file, "avcodec_receive_frame", e);
        return false;
      }
      if (!converter.started()) {
        const char* call = "";
        if (int failed = converter.start(frame.get(), &call); failed < 0) {
          fail(file, call, failed);
          return false;
        }
        pcm.rate = converter.rate();
        pcm.channels = converter.channels();
      }
      if (!converter.fits(frame.get())) {
        fail(file, "avcodec_receive_frame (channels, format or rate changed)", AVERROR_INPUT_CHANGED);
        return false;
      }
      bool ok = converter.append(frame.get(), pcm.samples);
      av_frame_unref(frame.get());
      if (!ok) {
        fail(file, "swr_convert", AVERROR(EINVAL));
        return false;
      }
    }
  };
  for (;;) {
    int e = av_read_frame(format.get(), packet.get());
    if (e == AVERROR_EOF) break;
    if (e < 0) {
      fail(file, "av_read_frame", e);
      return std::nullopt;
    }
    if (packet->stream_index == stream) {
      int sent = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      if (sent < 0) {
        fail(file, "avcodec_send_packet", sent);
        return std::nullopt;
      }
      if (!drain()) return std::nullopt;
    } else {
      av_packet_unref(packet.get());
    }
  }
  if (int e = avcodec_send_packet(decoder.get(), nullptr); e < 0) {
    fail(file, "avcodec_send_packet", e);
    return std::nullopt;
  }
  if (!drain()) return std::nullopt;
  trimToStreamLength(format.get(), format->streams[stream], pcm);
  return pcm;
}

}  // namespace marquo::audio
