// A folder of test fixtures under the Windows temporary path, removed with
// everything in it when the TempFolder goes away.
#pragma once

#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Writes bytes to a file of that name in the folder and returns its path.
  std::wstring Write(const std::wstring& name, const std::string& bytes) const;
  std::wstring PathOf(const std::wstring& name) const { return folder_ + L"\\" + name; }
  const std::wstring& path() const { return folder_; }

 private:
  std::wstring folder_;
};
