/* The platform services' exported functions: C linkage, found by name
 * through the FFI. Kept free of preprocessor work beyond this guard so the
 * build can turn it into the declarations scripts give ffi.cdef. */
#ifndef DIDO_SERVICES_H
#define DIDO_SERVICES_H

#ifndef DIDO_SERVICES_CDEF
#include <stdbool.h>
#include <stddef.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Device queries and the store-review prompt. */
void zv_init_ios(void);
size_t zv_get_current_locale(char *buf, size_t len);
size_t zv_get_device_model(char *buf, size_t len);
size_t zv_get_nsuserdefaults_data(char *buf, size_t len);
void skw_request_review(void);

/* Game Center. */
bool gkw_initialize(void);
void gkw_shutdown(void);
int gkw_get_status(void);
int gkw_get_request_status(int id);
void gkw_delete_request(int id);
bool gkw_ach_unlock(const char *id);
bool gkw_ach_reset_all(void);
const char *gkw_ach_get_cached(void);
int gkw_create_request_ach_sync(void);
void gkw_ach_show(void);
void gkw_lb_submit_score(const char *board, int score);
void gkw_lb_show_board(const char *board);

/* The analytics family: set-up, service parameters, analytics events, crash reports. */
bool zfb_initialize(void);
void zfb_set_service_param(const char *key, const char *value);
void zfb_cr_set_collection(bool enabled);
bool zfb_a_init_service(void);
void zfb_a_log_analytics_event(const char *name, const char *key, const char *value);
void zfb_a_log_and_crash(const char *msg);

/* Remote configuration (the analytics family). */
bool zfb_rc_init_service(void);
int zfb_rc_create_request_sync_remote_config(void);
const char *zfb_rc_get_remote_config_keys(void);
const char *zfb_rc_get_remote_config_string(const char *key);

/* Push messaging and dynamic links (the analytics family). */
bool zfb_m_init_service(void);
const char *zfb_m_get_messaging_token(void);
bool zfb_dl_init_service(void);
bool zfb_dl_check_link(const char *url);
const char *zfb_dl_get_deep_link(void);

/* The request protocol, under the other asynchronous services' prefixes. */
int zfb_get_request_status(int id);
void zfb_delete_request(int id);

/* Interstitial and rewarded ads. */
void zadmob_set_service_param(const char *key, const char *value);
bool zadmob_init_service(void);
void zadmob_cache_video_ad(const char *type);
bool zadmob_has_video_ad(const char *type);
int zadmob_create_request_show_video_ad(const char *type);
int zadmob_get_request_status(int id);
void zadmob_delete_request(int id);

/* User consent. */
void zgump_set_service_param(const char *key, const char *value);
bool zgump_init_service(void);
int zgump_get_request_status(int id);
void zgump_delete_request(int id);
int zgump_get_consent_status(void);
int zgump_create_request_sync_consent_status(void);
int zgump_create_request_show_consent_form(void);
int zgump_create_request_show_consent_options(void);
void zgump_reset_consent_status(void);
void zgump_add_consent_test_device(const char *id);
void zgump_add_consent_test_geography(const char *geography);

/* HTTPS requests. */
bool zhttps_init_service(void);
int zhttps_get_request_status(int id);
void zhttps_delete_request(int id);
void zhttps_delete_https_response(int id);
int zhttps_create_request_https(const char *first, const char *url, const char *headers);
int zhttps_get_https_response_code(int id);
const char *zhttps_get_https_response_headers(int id);
const void *zhttps_get_https_response_data(int id, size_t *len);

/* Save slots in the cloud key-value store. */
bool zcloud_initialize(void);
void zcloud_shutdown(void);
bool zcloud_get_status(void);
void zcloud_do_signin(void);
void zcloud_do_signout(void);
const char *zcloud_get_cached_file(const char *key);
int zcloud_create_request_push_slot(const char *key, int second, const char *value, bool fourth);
int zcloud_create_request_delete_file(const char *key);
int zcloud_create_request_sync_slots(const char *keys, const char *legacyKeys);
int zcloud_get_request_status(int id);
void zcloud_delete_request(int id);
double zcloud_get_last_sync(void);

/* Universal links. */
bool zdeeplink_initialize(void);
void zdeeplink_shutdown(void);
bool zdeeplink_get_status(void);
void zdeeplink_set_url_filter(const char *filter);
const char *zdeeplink_get_deep_link(void);
int zdeeplink_get_deep_link_epoch(void);

#ifdef __cplusplus
}
#endif

#endif
