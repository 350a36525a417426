// Faults on request, for the tests of the plug-in's watchdog and of the
// renderer's start: a library crash or hang is not something a test file can
// count on (each one found gets fixed), so a test build of the renderer can
// act one out. Only the test builds (renderer/CMakeLists.txt) define
// DORPANE_RENDERER_TEST_HOOKS; in the shipped renderer every hook below is
// an empty inline function, and nothing (no environment variable, no file)
// can make it act out a fault.
//
// A document whose bytes contain
//   <!--renderer-test:crash-->  ends the renderer with an access violation;
//   <!--renderer-test:hang-->   makes it sleep for ever, ignoring its cancel flag;
//   <!--renderer-test:map-bytes-writable-->  ends it if the section that
//                               holds the document's bytes (bytesSection) can be
//                               mapped for writing, which it must not be;
//   <!--renderer-test:start-process-->  ends it if it can start a process
//                               (its job allows one active process, itself);
//   <!--renderer-test:open-host-->  ends it if it can open the process that
//                               started it for writing (its integrity forbids it);
//   <!--renderer-test:upgrade-handles-->  ends it if any section handle it
//                               holds can be duplicated with wider access;
//   <!--renderer-test:lie-->    makes it answer an ending that no render has;
//   <!--renderer-test:bytes-once-->  ends it if it is sent the bytes of a
//                               document whose parse it holds.
// DORPANE_RENDERER_START_FAULT, set in a build, makes the renderer
//   1: end at once, before its start's handshake;
//   2: report that it did not verify its sandbox;
//   3: report another protocol version;
//   4: report every part of its sandbox it found but the desktop.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "renderer/renderer_protocol.h"

#ifdef DORPANE_RENDERER_TEST_HOOKS
void ActOutTestFault(const char* bytes, size_t length, HANDLE bytesSection);
void ActOutStartFault();
uint32_t TestSandboxReport(uint32_t found);
uint32_t TestVersionReport(uint32_t version);
int32_t TestEndReport(const char* bytes, size_t length, int32_t end);
void ActOutResentBytes(const char* bytes, size_t length, bool parseHeld);
#else
inline void ActOutTestFault(const char*, size_t, HANDLE) {}
inline void ActOutStartFault() {}
inline uint32_t TestSandboxReport(uint32_t found) { return found; }
inline uint32_t TestVersionReport(uint32_t version) { return version; }
inline int32_t TestEndReport(const char*, size_t, int32_t end) { return end; }
inline void ActOutResentBytes(const char*, size_t, bool) {}
#endif
