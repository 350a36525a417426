/*
 * Builds access lists with a single entry, for the object's owner, and creates unnamed sections
 * under one. Both section functions share one path and differ only in page commitment. Each
 * descriptor is built on first use and then kept.
 */
#include "render_client/section_security.h"

#include <cstddef>
#include <cstring>

namespace {

// The descriptor in absolute form, built by hand: the functions that build
// one live in advapi32, which the plug-in does not import.
struct OwnerOnlyDescriptor {
  alignas(8) unsigned char list[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sizeof(SID)];
  // Its Dacl points into list above, so a copied object would still refer to the original's list.
  SECURITY_DESCRIPTOR descriptor;

  explicit OwnerOnlyDescriptor(DWORD ownerAccess) : list{}, descriptor{} {
    // S-1-3-4: whoever owns the object.
    const SID ownerRights = {SID_REVISION, 1, {{0, 0, 0, 0, 0, 3}}, {4}};
    // SidStart already counts the SID's first four bytes, so the entry takes 8 + 12 = 20 bytes and
    // the ACL 28 of the 32 in list.
    const auto entryBytes =
        static_cast<WORD>(offsetof(ACCESS_ALLOWED_ACE, SidStart) + sizeof(SID));
    auto* acl = reinterpret_cast<ACL*>(list);
    acl->AclRevision = ACL_REVISION;
    acl->AclSize = static_cast<WORD>(sizeof(ACL) + entryBytes);
    acl->AceCount = 1;
    auto* entry = reinterpret_cast<ACCESS_ALLOWED_ACE*>(list + sizeof(ACL));
    entry->Header.AceType = ACCESS_ALLOWED_ACE_TYPE;
    entry->Header.AceSize = entryBytes;
    entry->Mask = ownerAccess;
    std::memcpy(&entry->SidStart, &ownerRights, sizeof(ownerRights));
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    // Without this flag the system would ignore Dacl.
    descriptor.Control = SE_DACL_PRESENT;
    descriptor.Dacl = acl;
  }
};

HANDLE CreateSection(uint64_t bytes, DWORD pages) {
  static OwnerOnlyDescriptor denyAll(READ_CONTROL);
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &denyAll.descriptor, FALSE};
  // The size is passed in halves: 5 GiB gives high 1, low 0x40000000. Zero bytes fails.
  return CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE | pages,
                            static_cast<DWORD>(bytes >> 32), static_cast<DWORD>(bytes), nullptr);
}

}  // namespace

HANDLE CreateSharedSection(uint64_t bytes) { return CreateSection(bytes, SEC_COMMIT); }

HANDLE CreateReservedSection(uint64_t bytes) { return CreateSection(bytes, SEC_RESERVE); }

// The caller must not free the result.
SECURITY_DESCRIPTOR* RendererDesktopSecurity() {
  static OwnerOnlyDescriptor enumerateOnly(DESKTOP_ENUMERATE | READ_CONTROL);
  return &enumerateOnly.descriptor;
}
