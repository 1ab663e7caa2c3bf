#include "DeviceStatus.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <string>


AsanKharidList g_AsanKharid_Darou;

// Reads the operational state of an interface straight from sysfs; the name never
// reaches a shell and cannot step out of the interface directory.
static bool ReadOperState(const char *iface, char *word, size_t size) {
  size_t n = strnlen(iface, IFNAMSIZ);
  if (n == 0 || n >= IFNAMSIZ || strchr(iface, '/') || !strcmp(iface, ".") || !strcmp(iface, ".."))
    return false;
  char path[64];
  snprintf(path, sizeof path, "/sys/class/net/%s/operstate", iface);
  FILE *f = fopen(path, "r");
  if (!f) return false;
  char fmt[16];
  snprintf(fmt, sizeof fmt, "%%%zus", size - 1);
  bool ok = fscanf(f, fmt, word) == 1;
  fclose(f);
  return ok;
}

void GetLinkState(const char *iface, char *out) {
  char word[32];
  if (!iface || !ReadOperState(iface, word, sizeof word) || (strcmp(word, "up") && strcmp(word, "unknown"))) {
    out[0] = LINK_DOWN;
    return;
  }
  out[0] = LINK_UP_NO_ADDRESS;
  struct ifaddrs *list = NULL;
  if (getifaddrs(&list) != 0) return;
  for (struct ifaddrs *a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name || strcmp(a->ifa_name, iface)) continue;
    char text[INET_ADDRSTRLEN];
    const struct sockaddr_in *in = reinterpret_cast<const struct sockaddr_in *>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      memcpy(out, text, strlen(text) + 1);
      break;
    }
  }
  freeifaddrs(list);
}

void StripLeadingZerosCopy(const char *src, char *dst) {
  while (*src == '0') src++;
  if (!*src) {
    dst[0] = '0';
    return;
  }
  memcpy(dst, src, strlen(src));
}

void SkipLeadingChar(char *text, char c) {
  size_t skip = 0;
  while (text[skip] && text[skip] == c) skip++;
  if (skip) memmove(text, text + skip, strlen(text + skip) + 1);
}

// The next ';' field from *cursor into out (size bytes); false when no separator
// follows. A field that does not fit leaves out empty.
static bool NextField(char **cursor, char *out, size_t size) {
  char *sep = strchr(*cursor, ';');
  if (!sep) return false;
  size_t n = (size_t)(sep - *cursor);
  if (out) {
    if (n < size) {
      memcpy(out, *cursor, n);
      out[n] = 0;
    } else {
      out[0] = 0;
    }
  }
  *cursor = sep + 1;
  return true;
}

void ParseDateAmountList(const char *text, int length, AsanKharidList *list) {
  memset(list, 0, sizeof *list);
  if (!text || length < 0) return;
  // A copy with the closing separator, so the caller's buffer is never written past.
  std::string work(text, strnlen(text, (size_t)length));
  work += ';';
  char *cursor = &work[0];
  char countText[12] = "";
  if (!NextField(&cursor, countText, sizeof countText)) return;
  int count = 0;
  sscanf(countText, "%d", &count);
  NextField(&cursor, NULL, 0);
  for (int i = 0; i < count && i < 12; i++) {
    AsanKharidEntry &e = list->entries[i];
    if (!NextField(&cursor, e.szDate, sizeof e.szDate)) break;
    NextField(&cursor, e.szAmount, sizeof e.szAmount);
    printf("count:%d , date[%d]:%s , amount[%d]:%s\n", count, i, e.szDate, i, e.szAmount);
  }
  list->nCount = count < 0 ? 0 : count < 12 ? count : 12;
}

void DumpHex(const void *data, int length) {
  const unsigned char *p = static_cast<const unsigned char *>(data);
  char border[81];
  border[0] = '+';
  memset(border + 1, '-', 78);
  border[79] = '+';
  border[80] = 0;
  printf("%s\n", border);
  printf("| Offset  : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F | 0123456789ABCDEF |\n");
  printf("%s\n", border);
  for (int row = 0; row < length; row += 16) {
    printf("| %08X: ", row);
    for (int i = 0; i < 16; i++) {
      if (row + i < length)
        printf("%02X ", p[row + i]);
      else
        printf("   ");
    }
    printf("| ");
    for (int i = 0; i < 16; i++) {
      if (row + i < length)
        putchar(p[row + i] >= 0x20 && p[row + i] <= 0x7E ? p[row + i] : '.');
      else
        putchar(' ');
    }
    printf(" |\n");
  }
  printf("%s\n", border);
  fflush(stdout);
}
