/*
 * Claims a new folder named from the process id and an attempt number, and on destruction deletes
 * its files first, because RemoveDirectoryW removes only an empty folder.
 */
#include "temp_folder.h"

#include <windows.h>

#include <stdexcept>

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  for (unsigned attempt = 0;; ++attempt) {
    folder_ = std::wstring(base) + L"dorpane-test-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(attempt);
    // Creating the folder is also the test for a free name: if the one ending in -0 exists, the
    // loop tries -1, while other errors throw instead of looping forever.
    if (CreateDirectoryW(folder_.c_str(), nullptr)) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temp folder");
  }
}

TempFolder::~TempFolder() {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileW(PathOf(found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder_.c_str());
}

std::wstring TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
  const std::wstring path = PathOf(name);
  // CREATE_ALWAYS empties an existing file, so writing a name again replaces the fixture.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write fixture");
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}
