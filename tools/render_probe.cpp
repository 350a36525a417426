// Developer program: renders files natively into a box (256 x 256 unless
// --size says otherwise) on a thread with a
// 1 MB stack, as the host's thread has, and prints for each file whether a
// bitmap came out, how long it took, the work units its budget was charged
// and a hash of its pixels, so that runs with and without the budget can be
// compared file by file.
//
//   render_probe [--raw] [--size N] FILE...
//                                       --raw: hand the bytes to lunasvg as
//                                       read, with no budget current;
//                                       --size: render into N x N
//   render_probe --write-hostile DIR    write the hostile test files to DIR
//   render_probe --write-families DIR   write every member of the scaling
//                                       families to DIR (name-<scale>x.svg)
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

#include "raster/document_budget.h"
#include "raster/document_load.h"
#include "raster/fit.h"
#include "tests/common/hostile_files.h"
#include "tests/common/scaling_families.h"

namespace {

struct Job {
  std::string bytes;
  bool raw;
  int32_t box;
  std::string result;
};

uint64_t Fnv1a(const uint8_t* data, size_t length) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

std::string Outcome(const Job& job) {
  std::unique_ptr<lunasvg::Document> document =
      job.raw ? lunasvg::Document::loadFromData(job.bytes.data(), job.bytes.size())
              : LoadGuardedDocument(job.bytes.data(), job.bytes.size());
  if (!document) return "no-document";
  if (!(document->width() > 0) || !(document->height() > 0)) return "no-size";
  const FittedSize fitted = FitIntoBox(document->width(), document->height(), job.box, job.box);
  if (fitted.width < 1 || fitted.height < 1) return "too-thin";
  lunasvg::Bitmap bitmap = job.raw ? document->renderToBitmap(fitted.width, fitted.height)
                                   : RenderGuardedBitmap(*document, fitted.width, fitted.height);
  if (bitmap.isNull()) return "no-bitmap";
  char text[64];
  snprintf(text, sizeof text, "%dx%d %016llx", fitted.width, fitted.height,
           static_cast<unsigned long long>(
               Fnv1a(bitmap.data(), static_cast<size_t>(bitmap.stride()) * bitmap.height())));
  return text;
}

void* RenderJob(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  if (job.raw) {
    job.result = Outcome(job);
    return nullptr;
  }
  const DocumentBudget budget;
  job.result = Outcome(job);
  char units[64];
  snprintf(units, sizeof units, "\t%llu units",
           static_cast<unsigned long long>(kThumbnailLimits.workUnits - budget.counts.work));
  job.result += units;
  return nullptr;
}

void Probe(const char* path, bool raw, int32_t box) {
  std::ifstream file(path, std::ios::binary);
  Job job{std::string(std::istreambuf_iterator<char>(file), {}), raw, box, ""};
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
  const bool raw = argc > first && strcmp(argv[first], "--raw") == 0;
  if (raw) ++first;
  int32_t box = 256;
  if (argc > first + 1 && strcmp(argv[first], "--size") == 0) {
    box = static_cast<int32_t>(atoi(argv[first + 1]));
    first += 2;
  }
  for (int i = first; i < argc; ++i) Probe(argv[i], raw, box);
  return 0;
}
