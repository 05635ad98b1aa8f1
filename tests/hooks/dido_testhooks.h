/* Test builds only: what a test needs of the stand-in device that a script
 * cannot otherwise make it do or show. */
#ifndef DIDO_TESTHOOKS_H
#define DIDO_TESTHOOKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Waits until every queue and timer has drained: 1, or 0 when the time ran out. */
int zsim_wait_idle(int timeout_ms);

/* The lines the stand-in clients received since the last call. */
const char *zsim_journal(void);

/* Sends an outside event now, given as answer data, e.g.
 * 'return {type = "user_activity", url = "https://game.test/x"}': 1 when sent. */
int zsim_fire(const char *event);

/* A request of the type whose work ends after delay_ms: done when code is 0,
 * else failed with the code. Its id, or -1. */
int zsim_request_create(int type, int code, int delay_ms);

#ifdef __cplusplus
}
#endif

#endif
