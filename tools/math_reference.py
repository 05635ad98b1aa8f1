#!/usr/bin/env python3
"""Reference values for the math module's random generator, computed from the
algorithm alone (Wang's 64-bit hash, xorshift64*, Box-Muller), for the case
tables of tests/unit/math and tests/games/math-random. Run it and paste."""
import math

M = (1 << 64) - 1
MULT = 0x2545F4914F6CDD1D


def wang(k):
    k = ((~k) + (k << 21)) & M
    k ^= k >> 24
    k = (k * 265) & M
    k ^= k >> 14
    k = (k * 21) & M
    k ^= k >> 28
    k = (k + (k << 31)) & M
    return k or 0x77CFA1EEF01BCA90


class Gen:
    def __init__(self, seed=0x0139408DCBBF7A44):
        self.state = wang(seed)
        self.cached = math.inf

    def rand(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & M
        x ^= x >> 27
        self.state = x
        return (x * MULT) & M

    def random(self):
        # float() of a Python int rounds to nearest, as the C conversion does.
        return float(self.rand()) * 2.0 ** -64

    def normal(self, stddev=1.0):
        if self.cached != math.inf:
            r, self.cached = self.cached, math.inf
            return r * stddev
        u1 = self.random()
        u2 = self.random()
        r = math.sqrt(-2.0 * math.log(1.0 - u1))
        phi = 6.283185307179586 * (1.0 - u2)
        self.cached = r * math.cos(phi)
        return r * math.sin(phi) * stddev

    def state_text(self):
        return "0x%016x" % self.state


def unshift_right(y, s):
    x = y
    for _ in range(64 // s + 1):
        x = y ^ (x >> s)
    return x


def unshift_left(y, s):
    x = y
    for _ in range(64 // s + 1):
        x = y ^ ((x << s) & M)
    return x


def state_before(output):
    """The state whose next rand() returns output."""
    x = (output * pow(MULT, -1, 1 << 64)) & M
    x = unshift_right(x, 27)
    x = unshift_left(x, 25)
    x = unshift_right(x, 12)
    return x


def unhash(h):
    """The seed whose hash (before the zero fallback) is h."""
    def inv(a):
        return pow(a, -1, 1 << 64)
    k = (h * inv((1 << 31) + 1)) & M
    k = unshift_right(k, 28)
    k = (k * inv(21)) & M
    k = unshift_right(k, 14)
    k = (k * inv(265)) & M
    k = unshift_right(k, 24)
    return ((k + 1) * inv((1 << 21) - 1)) & M


def main():
    g = Gen()
    print("default state", g.state_text())
    for i in range(5):
        before = g.state_text()
        out = g.rand()
        print("rand[%d] 0x%016x random %r state-after %s (from %s)" % (i, out, float(out) * 2.0 ** -64, g.state_text(), before))

    for seed in (0, 5, 2 ** 53, 0xFFFFFFFF, 0x123456789ABCDEF0):
        g = Gen(seed)
        print("seed 0x%x state %s random %r %r" % (seed, g.state_text(), g.random(), g.random()))

    g = Gen()
    print("normal", repr(g.normal()), repr(g.normal()), repr(g.normal(2.0)), repr(g.normal(10.0)))

    z = unhash(0)
    g = Gen(z)
    print("seed hashing to zero 0x%016x (low %d, high %d) state %s" % (z, z & 0xFFFFFFFF, z >> 32, g.state_text()))

    s = state_before(M)
    g = Gen()
    g.state = s
    print("state giving the largest output 0x%016x, random %r" % (s, g.random()))


if __name__ == "__main__":
    main()
