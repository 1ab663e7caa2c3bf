/*
 * Starts and stops the process's DirectFB display and holds the shared state that the drawing and
 * key code works on. The application calls add the timer, the LED and a banner to the display
 * calls; each pair keeps its own count, so the first start builds and the last matching stop tears
 * down. Start-up goes from the instance to the layer, two equal windows, the event buffer, the
 * fonts and the screen record. The stop lets records and fonts go before the windows and the
 * instance.
 */
#include "init.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "dfb_led.h"
#include "font.h"
#include "pos_system.h"
#include "system.h"

extern "C" {
IDirectFB *global_dfb;
IDirectFBDisplayLayer *global_layer;
IDirectFBWindow *global_win_bg;
IDirectFBSurface *bgsurface;
IDirectFBWindow *global_window;
IDirectFBEventBuffer *global_events;
DfbDisplay *global_lcd;
DfbDisplay *global_pnt;
IDirectFBFont *global_ascii_font;
int global_ascii_font_height;
IDirectFBFont *global_big_font;
int global_big_font_height;
IDirectFBFont *global_heifont_16;
IDirectFBFont *global_song24_font;
int global_song24_height;
IDirectFBFont *global_zhenhei_29;
IDirectFBFont *global_hei_28;
}

static int global_app_refcnt;
static int global_app_refs;
// Recursive because locked functions nest: application_init holds it while
// system_display_initialize and then display_create lock it again on the same thread. A plain
// mutex would deadlock there.
static pthread_mutex_t g_screenLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

static const char kFontSmall[] = "/usr/share/fonts/DudOved-8.ttf";
static const char kFontBig[] = "/usr/share/fonts/DudOved-16.ttf";
static const char kFontSong[] = "/usr/share/fonts/DudOved-24.ttf";
static const char kFontHei[] = "/usr/share/fonts/wqy-microhei.ttf";

void lcdLock(void) { pthread_mutex_lock(&g_screenLock); }
void lcdUnlock(void) { pthread_mutex_unlock(&g_screenLock); }

static void printBanner(void) {
  static const char stars[] = "*******************************************";
  printf("\n%s\n", stars);
  printf("   %s build at %s %s\n", "libvarn", __DATE__, __TIME__);
  printf("%s\n", stars);
  fflush(stdout);
}

// Holding the lock for the whole start makes a second thread wait until the first has finished.
// Only the call that finds the count at 0 starts anything; later calls count up and print the
// banner again.
int application_init(int *argc, char ***argv) {
  LcdLockGuard g;
  if (global_app_refcnt++ == 0) {
    tzset();
    system_timer_initialize();
    system_display_initialize(argc, argv);
    led_init();
  }
  printBanner();
  return 0;
}

int application_exit(void) {
  LcdLockGuard g;
  // The test for a positive count keeps a surplus exit from driving it below 0. After two starts,
  // the first exit only takes the count from 2 to 1; the second sees 1 and shuts down.
  if (global_app_refcnt > 0 && global_app_refcnt-- == 1) {
    system_timer_exit();
    system_display_exit();
    led_exit();
  }
  return 0;
}

// These accessors return the library's own pointers without adding a reference, so callers must
// not release them. They are NULL before a start and after the last stop.
IDirectFB *dfb_get_directfb(void) { return global_dfb; }
IDirectFBDisplayLayer *dfb_get_primay_layer(void) { return global_layer; }
IDirectFBSurface *lcdGetSurface(void) { return global_lcd ? global_lcd->surface : NULL; }
IDirectFBWindow *lcdGetFgWindow(void) { return global_window; }
IDirectFBWindow *lcdGetBgWindow(void) { return global_win_bg; }
IDirectFBSurface *lcdGetLedSurface(void) { return NULL; }

void lcdGetSize(int *width, int *height) {
  LcdLockGuard g;
  if (width) *width = global_lcd ? global_lcd->width : 0;
  if (height) *height = global_lcd ? global_lcd->height : 0;
}

void windowResize(int x, int y, int w, int h) {
  LcdLockGuard g;
  if (!global_window) return;
  global_window->Resize(global_window, w, h);
  global_window->MoveTo(global_window, x, y);
  if (global_lcd && global_lcd->surface) {
    DFBRegion clip = {0, 0, w, h};
    global_lcd->surface->SetClip(global_lcd->surface, &clip);
  }
}

void lcdSurfaceResize(int w, int h) {
  LcdLockGuard g;
  if (global_window) global_window->ResizeSurface(global_window, w, h);
}

// Also serves a start that failed halfway, hence the test of each pointer. Key waits must be out
// of the event buffer before it is released, and the instance goes last because the rest was made
// from it. Key readers take the NULL global_events as a stopped display.
static void releaseAll(void) {
  kbEndKeyWaits();
  if (global_events) global_events->Release(global_events);
  if (bgsurface) bgsurface->Release(bgsurface);
  if (global_window) global_window->Release(global_window);
  if (global_win_bg) global_win_bg->Release(global_win_bg);
  if (global_layer) global_layer->Release(global_layer);
  if (global_dfb) global_dfb->Release(global_dfb);
  global_events = NULL;
  bgsurface = NULL;
  global_window = NULL;
  global_win_bg = NULL;
  global_layer = NULL;
  global_dfb = NULL;
}

int system_display_initialize(int *argc, char ***argv) {
  LcdLockGuard g;
  // A running display is only counted. The count first rises at the very end, so a failed start
  // leaves it at 0 and the next call tries again from the beginning.
  if (global_app_refs) {
    global_app_refs++;
    return 0;
  }
  DFBResult r = DirectFBInit(argc, argv);
  if (r != DFB_OK) {
    DirectFBError("DirectFBInit() failed", r);
    return r;
  }
  r = DirectFBCreate(&global_dfb);
  if (r != DFB_OK) {
    DirectFBError("DirectFBCreate() failed", r);
    global_dfb = NULL;
    return r;
  }
  r = global_dfb->GetDisplayLayer(global_dfb, DLID_PRIMARY, &global_layer);
  if (r != DFB_OK) {
    DirectFBError("IDirectFB::GetDisplayLayer() failed", r);
    global_layer = NULL;
    releaseAll();
    return r;
  }

  DFBDisplayLayerConfig cfg;
  memset(&cfg, 0, sizeof cfg);
  global_layer->GetConfiguration(global_layer, &cfg);
  DFBWindowDescription desc;
  memset(&desc, 0, sizeof desc);
  desc.flags = (DFBWindowDescriptionFlags)(DWDESC_CAPS | DWDESC_WIDTH | DWDESC_HEIGHT | DWDESC_POSX | DWDESC_POSY);
  desc.caps = DWCAPS_ALPHACHANNEL;
  desc.posx = 0;
  // The windows begin under the status bar and lose its height: with a layer 320 high and a bar of
  // 20, posy is 20 and the height 300.
  desc.posy = sys_get_status_bar_height();
  desc.width = cfg.width;
  desc.height = cfg.height - sys_get_status_bar_height();

  // Each step runs only if the one before gave DFB_OK, so r keeps the first failure and one branch
  // handles all three.
  r = global_layer->CreateWindow(global_layer, &desc, &global_win_bg);
  if (r == DFB_OK) r = global_win_bg->GetSurface(global_win_bg, &bgsurface);
  if (r == DFB_OK) r = global_layer->CreateWindow(global_layer, &desc, &global_window);
  if (r != DFB_OK) {
    DirectFBError("IDirectFBDisplayLayer::CreateWindow() failed", r);
    releaseAll();
    return r;
  }
  global_win_bg->PutBelow(global_win_bg, global_window);

  r = global_window->CreateEventBuffer(global_window, &global_events);
  if (r != DFB_OK) {
    DirectFBError("IDirectFBWindow::CreateEventBuffer() failed", r);
    global_events = NULL;
    releaseAll();
    return r;
  }
  global_window->SetOptions(global_window, DWOP_ALPHACHANNEL);
  // DirectFB creates windows with opacity 0, so neither shows until it is raised here.
  global_window->SetOpacity(global_window, 255);
  global_win_bg->SetOpacity(global_win_bg, 255);

  global_ascii_font = dfb_create_font(kFontSmall, 8, NULL);
  global_big_font = dfb_create_font(kFontBig, 16, NULL);
  global_heifont_16 = dfb_create_font(kFontHei, 16, NULL);
  global_song24_font = dfb_create_font(kFontSong, 24, NULL);
  global_zhenhei_29 = dfb_create_font(kFontHei, 29, NULL);
  global_hei_28 = dfb_create_font(kFontHei, 28, NULL);
  // A height stays 0 when its font could not be made; lcdClrLine tests for that before dividing by
  // the small font's height.
  global_ascii_font_height = 0;
  global_big_font_height = 0;
  global_song24_height = 0;
  if (global_ascii_font) global_ascii_font->GetHeight(global_ascii_font, &global_ascii_font_height);
  if (global_big_font) global_big_font->GetHeight(global_big_font, &global_big_font_height);
  if (global_song24_font) global_song24_font->GetHeight(global_song24_font, &global_song24_height);

  global_lcd = display_create(0, 0, 1, kFontBig, 16);
  global_app_refs++;
  return 0;
}

int system_display_exit(void) {
  LcdLockGuard g;
  if (global_app_refs && global_app_refs-- == 1) {
    if (global_lcd) {
      // exit gives back the strings and the surface; the record itself came from calloc in
      // display_create and is freed separately.
      global_lcd->exit(global_lcd);
      free(global_lcd);
      global_lcd = NULL;
    }
    if (global_pnt) {
      global_pnt->exit(global_pnt);
      free(global_pnt);
      global_pnt = NULL;
    }
    // Every cached font dies with the DirectFB instance that made it: release
    // them first, and leave none behind for a later start to trip over.
    font_cache_clear();
    global_ascii_font = global_big_font = global_song24_font = NULL;
    global_heifont_16 = global_zhenhei_29 = global_hei_28 = NULL;
    releaseAll();
    return 0;
  }
  dfb_destroty_font_by_file(kFontSmall, 8, 0);
  dfb_destroty_font_by_file(kFontBig, 16, 0);
  dfb_destroty_font_by_file(kFontSong, 24, 0);
  return 0;
}

// Builds a drawing record on the foreground window's surface, whose own size then replaces width
// and height, or on a new white off-screen surface of the given size. Returns NULL on failure;
// otherwise the caller owns the record and ends it with its exit followed by free.
DfbDisplay *display_create(int width, int height, int use_window, const char *font_file, int font_size) {
  LcdLockGuard g;
  DfbDisplay *d = (DfbDisplay *)calloc(1, sizeof *d);
  if (!d) return NULL;
  if (use_window) {
    DFBResult r = global_window ? global_window->GetSurface(global_window, &d->surface) : DFB_DEAD;
    if (r != DFB_OK) {
      DirectFBError("IDirectFBWindow::GetSurface() failed", r);
      free(d);
      return NULL;
    }
    d->surface->GetSize(d->surface, &d->width, &d->height);
  } else {
    DFBSurfaceDescription sd;
    memset(&sd, 0, sizeof sd);
    sd.flags = (DFBSurfaceDescriptionFlags)(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT);
    sd.caps = DSCAPS_NONE;
    sd.width = width;
    sd.height = height;
    DFBResult r = global_dfb ? global_dfb->CreateSurface(global_dfb, &sd, &d->surface) : DFB_DEAD;
    if (r != DFB_OK) {
      DirectFBError("IDirectFB::CreateSurface(PrintSurface) failed", r);
      free(d);
      return NULL;
    }
    d->surface->Clear(d->surface, 255, 255, 255, 255);
    d->width = width;
    d->height = height;
  }
  d->charset = strdup("GB18030");
  d->exit = display_exit;
  // A font that cannot be had is no error here: the record keeps "" and size 0, and textout
  // returns -1 while the surface has no font.
  IDirectFBFont *f = font_file ? dfb_get_font_by_file(font_file, font_size, 0) : NULL;
  if (f) {
    d->surface->SetFont(d->surface, f);
    d->font_file = strdup(font_file);
    d->font_size = font_size;
  } else {
    d->font_file = strdup("");
  }
  return d;
}

int display_exit(DfbDisplay *display) {
  if (!display) return 0;
  LcdLockGuard g;
  free(display->charset);
  free(display->font_file);
  display->charset = NULL;
  display->font_file = NULL;
  if (display->surface) display->surface->Release(display->surface);
  display->surface = NULL;
  return 0;
}
