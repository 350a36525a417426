// The remembered background and the settings file's path: the only state of
// the viewer kept outside its windows.
#include "viewer/background_setting.h"

#include <windows.h>

#include <cstring>

namespace {

const char kSection[] = "dorpane";
const char kKey[] = "background";

char settingsFile[MAX_PATH] = {};
ViewerBackground remembered = ViewerBackground::White;

}  // namespace

void UseSettingsFile(const char* iniPath) {
  std::strncpy(settingsFile, iniPath, MAX_PATH - 1);
  settingsFile[MAX_PATH - 1] = '\0';
  char name[32] = {};
  // An empty path would make the profile functions use win.ini.
  if (settingsFile[0] != '\0') {
    GetPrivateProfileStringA(kSection, kKey, "", name, sizeof(name), settingsFile);
  }
  remembered = BackgroundNamed(name);
}

ViewerBackground RememberedBackground() { return remembered; }

void RememberBackground(ViewerBackground background) {
  remembered = background;
  if (settingsFile[0] == '\0') return;
  WritePrivateProfileStringA(kSection, kKey, BackgroundName(background), settingsFile);
}
