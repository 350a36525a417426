// Every section the plug-in shares with a renderer is made here, with a
// security descriptor whose access list grants nobody anything: the handle
// its creator gets has the access asked for, and every other handle has
// only what it was duplicated with. A renderer that holds a read-only
// handle cannot duplicate it into a writable one (DuplicateHandle checks a
// wider access against the list), and the owner's implicit right to change
// the list is taken away too (an OWNER RIGHTS entry of read-control only).
// Under Wine, which does not know OWNER RIGHTS, the owner still gets
// WRITE_DAC: see docs/robustness.md.
#pragma once

#include <windows.h>

#include <cstdint>

// A pagefile-backed read-write section of that many bytes; null on failure.
HANDLE CreateSharedSection(uint64_t bytes);
// The same with its pages only reserved: each process commits in its view
// what it uses (VirtualAlloc with MEM_COMMIT), so a pixel section sized for
// the box charges the system only for the fitted raster written into it.
HANDLE CreateReservedSection(uint64_t bytes);
// The plug-in's desktop for renderers (render_client/renderer_sandbox.h) in
// the same way: its owner may only list it and read its security, so that
// no renderer, and no AppContainer at all, can open it or its windows.
SECURITY_DESCRIPTOR* RendererDesktopSecurity();
