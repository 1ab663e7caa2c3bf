// Receipt pictures, Code 128 and QR codes.
#include "PrintImages.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zint.h>

#include <string>

#include "CfgAccess.h"
#include "PrintCanvas.h"

namespace {

const char kQRFile[] = "barcode.png";

// Draws an image file at the pen; the drawn height, or -1 when nothing was drawn.
int DrawImageFile(const char *path, bool doubled, bool atLeft) {
  if (!g_PrnDfb || !g_PrnSurface || access(path, R_OK) != 0) return -1;
  IDirectFBImageProvider *prov = nullptr;
  if (g_PrnDfb->CreateImageProvider(g_PrnDfb, path, &prov) != DFB_OK || !prov) return -1;
  DFBSurfaceDescription d;
  memset(&d, 0, sizeof d);
  int h = -1;
  if (prov->GetSurfaceDescription(prov, &d) == DFB_OK && d.width > 0 && d.height > 0) {
    if (doubled) {
      d.width *= 2;
      d.height *= 2;
    }
    EnsureRows(d.height);
    IDirectFBSurface *img = nullptr;
    if (g_PrnDfb->CreateSurface(g_PrnDfb, &d, &img) == DFB_OK) {
      if (prov->RenderTo(prov, img, nullptr) == DFB_OK) {
        int x = atLeft ? 0 : DotWidth() / 2 - d.width / 2;
        g_PrnSurface->SetBlittingFlags(g_PrnSurface, DSBLIT_BLEND_ALPHACHANNEL);
        g_PrnSurface->Blit(g_PrnSurface, img, nullptr, x, Current_YValue);
        g_PrnSurface->SetBlittingFlags(g_PrnSurface, DSBLIT_NOFX);
        const char *base = strrchr(path, '/');
        NotePicture(base ? base + 1 : path, x, d.width, d.height);
        h = d.height;
      }
      img->Release(img);
    }
  }
  prov->Release(prov);
  g_RectDrawn = 0;
  return h;
}

// The logo's file under the images folder; false for a name that is not a plain file name.
bool LogoPath(const char *key, std::string &path) {
  char name[50];
  CfgText(key, name, sizeof name);
  if (!name[0] || strchr(name, '/') || strstr(name, "..")) return false;
  path = std::string("../images/") + name;
  return true;
}

void CharOf(int v, std::string &out) {
  int cp = v <= 94 ? 0x20 + v : 0x69 + v;
  if (cp < 0x80) {
    out += (char)cp;
  } else {
    out += (char)(0xC0 | cp >> 6);
    out += (char)(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void PrintLogo(const char *key, int advance) {
  if (!HasPrinter() || !key || strcmp(key, "RECEIPT.FOOTER.LOGO") == 0) return;
  std::string path;
  if (!LogoPath(key, path)) return;
  int h = DrawImageFile(path.c_str(), false, false);
  if (h > 0 && advance) Current_YValue += h;
}

void PrintImageByKey(const char *key, int advance) {
  if (!HasPrinter() || !key) return;
  std::string path;
  if (!LogoPath(key, path)) return;
  int h = DrawImageFile(path.c_str(), false, false);
  if (h > 0 && advance) Current_YValue += h + h / 2;
}

void PrintTaxImage() {
  if (!HasPrinter()) return;
  DrawImageFile("../images/Tax.bmp", false, true);
}

void MakeCode128C(const char *digits, char *out) {
  int n = (int)strlen(digits) / 2;
  if (n > 12) n = 12;          // 24 digits are what the callers' 32 bytes hold
  std::string s = "\xC3\x92";  // start C, U+00D2
  int sum = 105;
  for (int i = 1; i <= n; ++i) {
    int v = (digits[2 * i - 2] - '0') * 10 + (digits[2 * i - 1] - '0');
    if (v < 0 || v > 99) v = 0;
    sum += v * i;
    CharOf(v, s);
  }
  CharOf(sum % 103, s);
  s += "\xC3\x93";  // stop, U+00D3
  memcpy(out, s.c_str(), s.size() + 1);
}

void PrintBarcode128(const char *digits) {
  char text[128];
  MakeCode128C(digits ? digits : "", text);
  PrintText(text, ALIGN_CENTER);
}

static int WriteQR(const char *text, bool scaled) {
  unlink(kQRFile);
  zint_symbol *sym = ZBarcode_Create();
  if (!sym) return -1;
  sym->symbology = BARCODE_QRCODE;
  snprintf(sym->outfile, sizeof sym->outfile, "%s", "barcode.new.png");
  // Two modules of white around the symbol, so that the lines above and below keep off it.
  sym->whitespace_width = 2;
  sym->whitespace_height = 2;
  if (scaled) {
    sym->scale = 2.0f;
    sym->bitmap_width = 80;
    sym->bitmap_height = 80;
  }
  int r = ZBarcode_Encode_and_Print(sym, (const unsigned char *)text, (int)strlen(text), 0);
  ZBarcode_Delete(sym);
  // A text that does not encode leaves no file: an old code must never print in its place.
  if (r >= ZINT_ERROR || rename("barcode.new.png", kQRFile) != 0) {
    unlink("barcode.new.png");
    return -1;
  }
  return 0;
}

int MakeQRImage(const char *text) { return WriteQR(text ? text : "", true); }

int MakeQRImageNoBuffer(const char *text) { return WriteQR(text ? text : "", false); }

void PrintQRCode(const char *text) {
  if (!HasPrinter()) return;
  char buf[500];
  snprintf(buf, sizeof buf, "%s", text ? text : "");
  if (MakeQRImage(buf) != 0) return;
  int h = DrawImageFile(kQRFile, true, false);
  if (h > 0) Current_YValue += h;
}

void PrintBarcodeImage() {
  if (!HasPrinter()) return;
  int h = DrawImageFile(kQRFile, true, false);
  if (h > 0) Current_YValue += h;
}
