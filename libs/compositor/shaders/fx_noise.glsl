// Integer hashing for the noise effects: bit-exact on every GPU, so a frame
// renders the same twice. The mixer is lowbias32 (xor-shift, multiply).
uint velmora_hash(uint x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// A uniform value in [0, 1) from the top 24 bits of `h`.
float velmora_unit(uint h) { return float(h >> 8) * (1.0 / 16777216.0); }

// The frame's key: the pass seed mixed with the user's seed parameter
// (truncated to a whole number).
uint velmora_noise_key(float user_seed) {
  return velmora_hash(u.seed.x ^ velmora_hash(uint(max(user_seed, 0.0))));
}

// The hash of texel `p` under `key`.
uint velmora_texel_hash(uint key, uvec2 p) { return velmora_hash(key ^ velmora_hash(p.x ^ velmora_hash(p.y))); }
