// Developer program: renders files natively into a box (256 x 256 unless
// --size says otherwise) on a thread with a 1 MB stack, as the host's
// thread has, through the plug-in's own pipeline and the thumbnail's budget
// (the viewer's with --viewer), and prints for each file how the render
// ended, how long it took, the work units its budget was charged and a hash
// of the library's pixels (before the pass onto the backdrop), so that runs
// with and without the budget, and builds before and after a change, can be
// compared file by file.
//
//   render_probe [--raw | --viewer] [--size N] FILE...
//                                       --raw: hand the bytes to lunasvg as
//                                       read, with no budget current;
//                                       --viewer: the viewer's budget;
//                                       --size: render into N x N
//   render_probe --write-hostile DIR    write the hostile test files to DIR
//   render_probe --write-families DIR   write every member of the scaling
//                                       families to DIR (name-<scale>x.svg)
#include <lunasvg.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "raster/pipeline.h"
#include "tests/common/hostile_files.h"
#include "tests/common/placed_drawing.h"
#include "tests/common/scaling_families.h"

namespace {

enum class Mode { kRaw, kThumbnail, kViewer };

struct Job {
  std::string bytes;
  Mode mode;
  int32_t box;
  std::string result;
};

uint64_t Fnv1a(const uint8_t* data, size_t length) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

std::string Drawn(int32_t width, int32_t height, const uint8_t* pixels) {
  char text[64];
  snprintf(text, sizeof text, "%dx%d %016llx", width, height,
           static_cast<unsigned long long>(
               Fnv1a(pixels, 4 * static_cast<size_t>(width) * static_cast<size_t>(height))));
  return text;
}

std::string RawOutcome(const Job& job) {
  std::unique_ptr<lunasvg::Document> document =
      lunasvg::Document::loadFromData(job.bytes.data(), job.bytes.size());
  if (!document) return "no-document";
  if (!(document->width() > 0) || !(document->height() > 0)) return "no-size";
  const FittedSize fitted = FitIntoBox(document->width(), document->height(), job.box, job.box);
  if (fitted.width < 1 || fitted.height < 1) return "too-thin";
  lunasvg::Bitmap bitmap = PlacedDrawing(*document, fitted.width, fitted.height);
  if (bitmap.isNull()) return "no-bitmap";
  return Drawn(fitted.width, fitted.height, bitmap.data());
}

// The library's pixels are kept apart from the rows, so that they can be
// hashed as the library drew them.
struct Pixels {
  std::vector<uint8_t> premultiplied;
  std::vector<uint8_t> rows;
};

PipelineTarget Beside(void* context, FittedSize size) {
  auto& pixels = *static_cast<Pixels*>(context);
  pixels.premultiplied.assign(4 * static_cast<size_t>(size.width) * size.height, 0);
  pixels.rows.assign(BgrRowStride(size.width) * size.height, 0);
  return {pixels.premultiplied.data(), pixels.rows.data()};
}

std::string PipelineOutcome(const Job& job) {
  static const char* const kEndings[] = {"drawn",       "unreadable", "empty-fit",
                                         "over-budget", "cancelled",  "no-memory"};
  const PipelineRequest request = {
      job.bytes.data(), job.bytes.size(), job.box, job.box, kWhiteBackdrop,
      job.mode == Mode::kViewer ? BudgetClass::kViewer : BudgetClass::kThumbnail, nullptr,
      nullptr};
  Pixels pixels;
  const RenderOutcome result = RunPipeline(request, Beside, &pixels);
  std::string outcome = result.end == RenderEnd::kDrawn
                            ? Drawn(result.size.width, result.size.height,
                                    pixels.premultiplied.data())
                            : kEndings[static_cast<int>(result.end)];
  char units[64];
  snprintf(units, sizeof units, "\t%llu units", static_cast<unsigned long long>(result.work));
  return outcome + units;
}

void* RenderJob(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  job.result = job.mode == Mode::kRaw ? RawOutcome(job) : PipelineOutcome(job);
  return nullptr;
}

void Probe(const char* path, Mode mode, int32_t box) {
  std::ifstream file(path, std::ios::binary);
  Job job{std::string(std::istreambuf_iterator<char>(file), {}), mode, box, ""};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  const auto start = std::chrono::steady_clock::now();
  pthread_create(&thread, &attributes, RenderJob, &job);
  pthread_join(thread, nullptr);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  printf("%s\t%.3f s\t%s\n", path, std::chrono::duration<double>(elapsed).count(),
         job.result.c_str());
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--write-hostile") == 0) {
    for (const HostileFile& hostile : HostileFiles()) {
      std::ofstream(std::string(argv[2]) + "/" + hostile.name, std::ios::binary) << hostile.bytes;
    }
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "--write-families") == 0) {
    for (const ScalingFamily& family : ScalingFamilies()) {
      for (const int scale : kScales) {
        std::ofstream(std::string(argv[2]) + "/" + family.name + "-" + std::to_string(scale) +
                          "x" + family.extension,
                      std::ios::binary)
            << family.make(scale);
      }
    }
    return 0;
  }
  int first = 1;
  Mode mode = Mode::kThumbnail;
  if (argc > first && strcmp(argv[first], "--raw") == 0) mode = Mode::kRaw;
  if (argc > first && strcmp(argv[first], "--viewer") == 0) mode = Mode::kViewer;
  if (mode != Mode::kThumbnail) ++first;
  int32_t box = 256;
  if (argc > first + 1 && strcmp(argv[first], "--size") == 0) {
    box = static_cast<int32_t>(atoi(argv[first + 1]));
    first += 2;
  }
  for (int i = first; i < argc; ++i) Probe(argv[i], mode, box);
  return 0;
}
