#pragma once
/* The plug-in's C entry point: a host that loaded libMarquoSaver.so with dlopen finds the one
 * symbol `marquo_saver_entry` and makes and drives views by the principal class's name through
 * the table it returns.
 *
 * Every call runs on the host's main thread, after its QApplication exists (the options window
 * is a Qt window of the host's process). A view handle is valid from `create` until `release`;
 * every call taking one does nothing with a null handle. */
#ifdef __cplusplus
extern "C" {
#endif

#define MARQUO_SAVER_ENTRY_SYMBOL "marquo_saver_entry"
#define MARQUO_SAVER_ENTRY_VERSION 1

typedef struct MarquoSaverViewHandle MarquoSaverViewHandle;

typedef struct MarquoSaverEntry {
  int version; /* MARQUO_SAVER_ENTRY_VERSION */
  /* A new view of width x height points of the named class, a preview when `preview` is not 0;
   * null for a class the plug-in does not have or a size that is not positive. */
  MarquoSaverViewHandle* (*create)(const char* className, double width, double height, int preview);
  /* The view now sits in the X11 window `window`, or in none (0). */
  void (*moveToWindow)(MarquoSaverViewHandle* view, unsigned long window);
  void (*setFrameSize)(MarquoSaverViewHandle* view, double width, double height);
  void (*startAnimation)(MarquoSaverViewHandle* view);
  void (*stopAnimation)(MarquoSaverViewHandle* view);
  /* Called every `animationInterval` seconds while animating. */
  void (*animateOneFrame)(MarquoSaverViewHandle* view);
  double (*animationInterval)(MarquoSaverViewHandle* view);
  int (*hasConfigureSheet)(MarquoSaverViewHandle* view);
  /* A new top-level window (a QWidget*) on every call, owned by the caller; null without one. */
  void* (*configureSheet)(MarquoSaverViewHandle* view);
  /* Frees the view; one that still draws is halted first. */
  void (*release)(MarquoSaverViewHandle* view);
} MarquoSaverEntry;

typedef const MarquoSaverEntry* (*MarquoSaverEntryFunction)(void);

const MarquoSaverEntry* marquo_saver_entry(void);

#ifdef __cplusplus
}
#endif
