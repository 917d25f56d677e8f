/*
 * Levels a finished mono sound and writes it to disk, either as plain 16-bit WAV or through the
 * Vorbis encoder into Ogg pages. Both writers clip or encode the samples as they stand, so finish
 * has to run before them.
 */
#include "sound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace assetgen {

void Sound::finish(float peak, bool loops) {
  // The tiny floor keeps an all-zero sound from dividing by zero.
  float max = 1e-6f;
  for (float s : samples) max = std::max(max, std::abs(s));
  for (float& s : samples) s *= peak / max;
  if (loops) return;
  // At most 110 samples, about 5 ms, and no more than a quarter of a very short sound. The loop
  // walks back from the end, so the last sample is multiplied by 0 and the tail closes without a
  // click.
  const size_t fade = std::min<size_t>(samples.size() / 4, kSampleRate / 200);
  for (size_t i = 0; i < fade; ++i) {
    float g = static_cast<float>(i) / fade;
    samples[samples.size() - 1 - i] *= g;
  }
}

bool write_wav(const std::string& file, const Sound& sound) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
    return false;
  }
  const uint32_t data_bytes = static_cast<uint32_t>(sound.samples.size() * 2);
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's header make 36.
  u32(36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data_bytes);
  for (float s : sound.samples) {
    auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
    std::fwrite(&v, 2, 1, f);
  }
  // Closing flushes the buffered bytes, so a full disk may show up only here.
  return std::fclose(f) == 0;
}

bool write_ogg(const std::string& file, const Sound& sound, float quality) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
    return false;
  }
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, kSampleRate, quality) != 0) {
    std::fprintf(stderr, "assetgen: vorbis encoder refused the settings\n");
    std::fclose(f);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "ricochet-paint assetgen");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 20240611);  // a fixed serial keeps the file byte-for-byte repeatable
  ogg_page page;
  ogg_packet packet;

  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  // Flushing, rather than waiting for full pages, makes the audio start on a fresh page, as Ogg
  // Vorbis requires.
  while (ogg_stream_flush(&stream, &page)) {
    std::fwrite(page.header, 1, page.header_len, f);
    std::fwrite(page.body, 1, page.body_len, f);
  }

  const size_t chunk = 1024;
  size_t at = 0;
  bool end = false;
  while (!end) {
    // 2500 samples go in as 1024, 1024 and 452; the next round has n == 0, which tells the encoder
    // that the input has ended.
    const size_t n = std::min(chunk, sound.samples.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) buffer[0][i] = sound.samples[at + i];
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      at += n;
    }
    // One chunk may yield no block or several, and a packet need not complete a page, so each
    // stage is drained in its own loop.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          std::fwrite(page.header, 1, page.header_len, f);
          std::fwrite(page.body, 1, page.body_len, f);
          if (ogg_page_eos(&page)) end = true;
        }
      }
    }
    // If no end-of-stream page came out after the input ended, write what is still buffered and
    // stop, or the loop would not finish.
    if (n == 0 && !end) {
      while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, f);
        std::fwrite(page.body, 1, page.body_len, f);
      }
      end = true;
    }
  }
  // Torn down in reverse order of setup; info goes last because the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return std::fclose(f) == 0;
}

}  // namespace assetgen
