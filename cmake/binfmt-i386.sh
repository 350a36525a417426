#!/usr/bin/env bash
# This kernel cannot run i386 code itself; Wine's 32-bit loader runs under
# qemu-i386 user emulation. Registering with the F flag opens the interpreter
# once, so it also works inside other mount namespaces.
set -euo pipefail
mnt=/proc/sys/fs/binfmt_misc
sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
[ -e "$mnt/register" ] || sudo_ mount -t binfmt_misc binfmt_misc "$mnt"
if [ -e "$mnt/qemu-i386" ]; then
  grep -q '^flags: .*F' "$mnt/qemu-i386" && exit 0
  echo -1 | sudo_ tee "$mnt/qemu-i386" >/dev/null
fi
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386-static:F\n' "$magic" "$mask" | sudo_ tee "$mnt/register" >/dev/null
