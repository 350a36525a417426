// Developer program: renders files natively at 256 x 256 on a thread with a
// 1 MB stack, as the host's thread has, and prints for each file whether a
// bitmap came out, how long it took, and a hash of its pixels, so that runs
// with and without the structure guard can be compared file by file.
//
//   render_probe [--raw] FILE...        --raw: hand the bytes to lunasvg as read
//   render_probe --measure FILE...      print the structure measures of each file
//   render_probe --write-hostile DIR    write the hostile test files to DIR
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "raster/decode.h"
#include "raster/document_load.h"
#include "raster/fit.h"
#include "raster/structure_guard.h"
#include "tests/common/hostile_files.h"

namespace {

struct Job {
  std::string bytes;
  bool raw;
  std::string result;
};

uint64_t Fnv1a(const uint8_t* data, size_t length) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

void* RenderJob(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  std::unique_ptr<lunasvg::Document> document =
      job.raw ? lunasvg::Document::loadFromData(job.bytes.data(), job.bytes.size())
              : LoadGuardedDocument(job.bytes.data(), job.bytes.size());
  if (!document) {
    job.result = "no-document";
    return nullptr;
  }
  if (!(document->width() > 0) || !(document->height() > 0)) {
    job.result = "no-size";
    return nullptr;
  }
  const FittedSize fitted = FitIntoBox(document->width(), document->height(), 256, 256);
  if (fitted.width < 1 || fitted.height < 1) {
    job.result = "too-thin";
    return nullptr;
  }
  lunasvg::Bitmap bitmap;
  try {
    bitmap = document->renderToBitmap(fitted.width, fitted.height);
  } catch (const std::exception&) {
    // A filter past its work budget, or a layer that cannot be allocated.
    job.result = "render-refused";
    return nullptr;
  }
  if (bitmap.isNull()) {
    job.result = "no-bitmap";
    return nullptr;
  }
  char text[64];
  snprintf(text, sizeof text, "%dx%d %016llx", fitted.width, fitted.height,
           static_cast<unsigned long long>(
               Fnv1a(bitmap.data(), static_cast<size_t>(bitmap.stride()) * bitmap.height())));
  job.result = text;
  return nullptr;
}

void Probe(const char* path, bool raw) {
  std::ifstream file(path, std::ios::binary);
  Job job{std::string(std::istreambuf_iterator<char>(file), {}), raw, ""};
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

void Measure(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  std::string text;
  if (!DecodeSvgText(bytes.data(), bytes.size(), text)) {
    printf("%s\tnot decoded\n", path);
    return;
  }
  const StructureMeasure measure = MeasureStructure(text);
  printf("%s\t%u\t%u\t%llu\t%llu\n", path, measure.depth, measure.viewportDepth,
         static_cast<unsigned long long>(measure.expandedElements),
         static_cast<unsigned long long>(measure.styleMatches));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--write-hostile") == 0) {
    for (const HostileFile& hostile : HostileFiles()) {
      std::ofstream(std::string(argv[2]) + "/" + hostile.name, std::ios::binary) << hostile.bytes;
    }
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--measure") == 0) {
    for (int i = 2; i < argc; ++i) Measure(argv[i]);
    return 0;
  }
  const bool raw = argc > 1 && strcmp(argv[1], "--raw") == 0;
  for (int i = raw ? 2 : 1; i < argc; ++i) Probe(argv[i], raw);
  return 0;
}
