// Faults on request, for the tests of the plug-in's watchdog: a library crash
// or hang is not something a test file can count on (each one found gets
// fixed), so the renderer can act one out. Only when the environment the
// renderer inherits sets DORPANE_RENDERER_TEST_HOOKS=1; without it, and in
// every ordinary run, this does nothing.
//
// A document whose bytes contain
//   <!--renderer-test:crash-->  ends the renderer with an access violation;
//   <!--renderer-test:hang-->   makes it sleep for ever, ignoring its cancel flag;
//   <!--renderer-test:map-bytes-writable-->  ends it if the section that
//                               holds the document's bytes (bytesSection) can be
//                               mapped for writing, which it must not be;
//   <!--renderer-test:upgrade-handles-->  ends it if any section handle it
//                               holds can be duplicated with wider access.
#pragma once

#include <windows.h>

#include <cstddef>

void ActOutTestFault(const char* bytes, size_t length, HANDLE bytesSection);
