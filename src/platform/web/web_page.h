#pragma once

// The page's JavaScript functions the web backends call (web_library.js).
extern "C" {
void rp_web_vibrate();
void rp_web_open_tab(const char* url);
char* rp_web_page_setting(const char* name);  // malloc'ed, or null
void rp_web_storage_mount(const char* folder, const char* journal_name);
int rp_web_storage_dirty();
void rp_web_storage_write_back();
void rp_web_report_frame(int frames, int draw_calls, int ui_draw_calls, int saved);
void rp_web_report_state(const char* state);
void rp_web_report_game(const char* json);
void rp_web_text_input(int on);   // focuses (1) or blurs (0) the page's hidden text input
char* rp_web_take_typed();        // malloc'ed, or null when nothing was typed
int rp_web_text_input_focused();  // 1 while the page's hidden text input has the focus
// Where the game's text fields are on the canvas: `count` boxes of left, top, right, bottom in
// fractions of its size; a touch that ends on one focuses the hidden input within the touch.
void rp_web_text_fields(const float* boxes, int count);
// Fetches one of the page's files into the file system; calls rp_web_file_fetched(context, ok).
void rp_web_fetch_file(const char* url, const char* path, double max_bytes, void* context);
}
