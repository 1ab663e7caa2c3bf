/*
 * Loads DirectFB fonts once for each pair of file name and size and keeps them in a circular list,
 * from which the screen functions pick the big and small font. Every public function takes
 * LcdLockGuard around its use of the list and the font globals, and the helpers rely on the caller
 * holding it. A font has to be created before lcdSetFont can select it. Destroying one first
 * clears the globals that point to it, then releases it.
 */
#include "font.h"

#include <stdlib.h>
#include <string.h>

#include "init.h"
#include "pos_system.h"

namespace {
struct FontEntry {
  FontEntry *next;
  FontEntry *prev;
  char *file;
  int size;
  void *user;
  IDirectFBFont *font;
};

// The header is a sentinel that links to itself when the list is empty, so inserting and unlinking
// need no null checks. Its file is NULL, so searches must stop before they reach it.
FontEntry global_font_header = {&global_font_header, &global_font_header, NULL, 0, NULL, NULL};

FontEntry *findByFile(const char *file, int size) {
  for (FontEntry *e = global_font_header.next; e != &global_font_header; e = e->next)
    if (e->size == size && strcmp(e->file, file) == 0) return e;
  return NULL;
}

FontEntry *findByFont(IDirectFBFont *font) {
  for (FontEntry *e = global_font_header.next; e != &global_font_header; e = e->next)
    if (e->font == font) return e;
  return NULL;
}

// Call forget on the font first: the Release here gives up the cache's reference, and a global
// still holding the pointer could then dangle.
void unlinkAndFree(FontEntry *e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
  e->next = (FontEntry *)0x100;
  e->prev = (FontEntry *)0x200;
  if (e->font) e->font->Release(e->font);
  free(e->file);
  free(e);
}

// A font no longer cached must not stay the screen's font choice either.
void forget(IDirectFBFont *font) {
  if (global_ascii_font == font) global_ascii_font = NULL, global_ascii_font_height = 0;
  if (global_big_font == font) global_big_font = NULL, global_big_font_height = 0;
  if (global_song24_font == font) global_song24_font = NULL, global_song24_height = 0;
  if (global_heifont_16 == font) global_heifont_16 = NULL;
  if (global_zhenhei_29 == font) global_zhenhei_29 = NULL;
  if (global_hei_28 == font) global_hei_28 = NULL;
}
}  // namespace

// Returns NULL for a pair that is already cached, not the existing font; dfb_get_font_by_file
// fetches that one. The entry is linked only after CreateFont succeeds, so a failure leaves the
// list as it was.
IDirectFBFont *dfb_create_font(const char *file, int size, void *user) {
  LcdLockGuard g;
  IDirectFB *dfb = dfb_get_directfb();
  if (!dfb || !file) return NULL;
  if (findByFile(file, size)) return NULL;
  FontEntry *e = (FontEntry *)calloc(1, sizeof *e);
  if (!e) return NULL;
  // The key is the name as the caller gave it, not the translated path, so later lookups must use
  // the same spelling.
  e->file = strdup(file);
  if (!e->file) {
    free(e);
    return NULL;
  }
  // The font files lie in the device's file system.
  char path[1024];
  const char *load = sys_fs_path(file, path, sizeof path);
  DFBFontDescription desc;
  memset(&desc, 0, sizeof desc);
  // Only the height is marked as set, so DirectFB takes its defaults for the rest of the
  // description.
  desc.flags = DFDESC_HEIGHT;
  desc.height = size;
  if (!load || dfb->CreateFont(dfb, load, &desc, &e->font) != DFB_OK) {
    D_ERROR("Font: IDirectFB::CreateFont( '%s' ) failed!\n", file);
    free(e->file);
    free(e);
    return NULL;
  }
  e->size = size;
  e->user = user;
  e->next = &global_font_header;
  e->prev = global_font_header.prev;
  global_font_header.prev->next = e;
  global_font_header.prev = e;
  return e->font;
}

IDirectFBFont *dfb_get_font_by_file(const char *file, int size, int) {
  if (!file) return NULL;
  LcdLockGuard g;
  FontEntry *e = findByFile(file, size);
  return e ? e->font : NULL;
}

// New entries go to the tail, so among several files of one size the font created first wins.
IDirectFBFont *dfb_get_font(int size, int) {
  LcdLockGuard g;
  for (FontEntry *e = global_font_header.next; e != &global_font_header; e = e->next)
    if (e->size == size) return e->font;
  return NULL;
}

// The file pointer handed out belongs to the cache entry and is valid only until that font is
// destroyed. Null output pointers are skipped.
int dfb_get_font_info(IDirectFBFont *font, const char **file, int *size, void **user) {
  LcdLockGuard g;
  FontEntry *e = font ? findByFont(font) : NULL;
  if (!e) return -1;
  if (file) *file = e->file;
  if (size) *size = e->size;
  if (user) *user = e->user;
  return 0;
}

// An unknown or null font is not an error, so destroying twice also gives 0.
int dfb_destroy_font(IDirectFBFont *font) {
  LcdLockGuard g;
  FontEntry *e = font ? findByFont(font) : NULL;
  if (e) {
    forget(font);
    unlinkAndFree(e);
  }
  return 0;
}

int dfb_destroty_font_by_file(const char *file, int size, int) {
  if (!file) return -22;
  LcdLockGuard g;
  FontEntry *e = findByFile(file, size);
  if (e) {
    forget(e->font);
    unlinkAndFree(e);
  }
  return 0;
}

void font_cache_clear(void) {
  LcdLockGuard g;
  // Each pass removes the first entry, so the loop ends when the header points to itself again.
  while (global_font_header.next != &global_font_header) {
    forget(global_font_header.next->font);
    unlinkAndFree(global_font_header.next);
  }
}

// Selects an already cached font and never loads one: -2 means it has to be created first. Without
// a surface it returns 0 and changes nothing.
int lcdSetFont(const char *file, const char *charset, int, int size, int small_too) {
  LcdLockGuard g;
  // This call takes LcdLockGuard a second time on the same thread, so the lock has to be
  // re-entrant.
  IDirectFBFont *f = dfb_get_font_by_file(file, size, 0);
  if (!f) return -2;
  if (!global_lcd || !global_lcd->surface) return 0;
  char *nf = strdup(file);
  char *nc = strdup(charset ? charset : "");
  // Both copies must exist before either old string is freed, so the stored file and charset
  // always belong together.
  if (nf && nc) {
    free(global_lcd->font_file);
    free(global_lcd->charset);
    global_lcd->font_file = nf;
    global_lcd->charset = nc;
  } else {
    free(nf);
    free(nc);
  }
  global_lcd->font_size = size;
  IDirectFBSurface *s = global_lcd->surface;
  s->SetFont(s, f);
  IDirectFBFont *cur = NULL;
  if (s->GetFont(s, &cur) == DFB_OK && cur) {
    // GetFont hands out a reference of its own; the cache keeps the font alive.
    cur->Release(cur);
    global_big_font = cur;
    cur->GetHeight(cur, &global_big_font_height);
  }
  if (small_too != 1) {
    // The small font is a cached one of half the size, from whichever file: size 24 looks for 12.
    // If there is none, the earlier small font stays.
    IDirectFBFont *half = dfb_get_font(size / 2, 0);
    if (half) {
      global_ascii_font = half;
      half->GetHeight(half, &global_ascii_font_height);
    }
  }
  return 0;
}

int lcdSetFontExt(IDirectFBFont *font, int which) {
  if (!font) return -1;
  LcdLockGuard g;
  // Only the lowest bit counts: 1 and 3 set the big font, 0 and 2 the small one. The surface's own
  // font is not changed.
  if (which & 1) {
    global_big_font = font;
    font->GetHeight(font, &global_big_font_height);
  } else {
    global_ascii_font = font;
    font->GetHeight(font, &global_ascii_font_height);
  }
  return 0;
}

IDirectFBFont *lcdGetFontExt(int kind) {
  LcdLockGuard g;
  switch (kind) {
    case 0: return global_ascii_font;
    case 2: return global_heifont_16;
    case 4: return global_zhenhei_29;
    case 8: return global_song24_font;
    default: return global_big_font;
  }
}

// No buffer sizes are passed, so the caller must provide room for the stored names and their
// terminators. Without a screen the strings are empty and the size is 0.
int lcdGetCurFont(char *file_out, char *charset_out, int *style_out, int *size_out) {
  LcdLockGuard g;
  const char *file = global_lcd && global_lcd->font_file ? global_lcd->font_file : "";
  const char *cs = global_lcd && global_lcd->charset ? global_lcd->charset : "";
  if (file_out) strcpy(file_out, file);
  if (charset_out) strcpy(charset_out, cs);
  if (style_out) *style_out = 0;
  if (size_out) *size_out = global_lcd ? global_lcd->font_size : 0;
  return 0;
}

int lcdGetFontHeight(void) {
  LcdLockGuard g;
  if (!global_lcd || !global_lcd->surface) return -1;
  IDirectFBSurface *s = global_lcd->surface;
  IDirectFBFont *f = NULL;
  if (s->GetFont(s, &f) != DFB_OK || !f) return -1;
  // The height comes from the font set on the surface, not from the globals, and is read before
  // the reference from GetFont is given back.
  int h = -1;
  f->GetHeight(f, &h);
  f->Release(f);
  return h;
}
