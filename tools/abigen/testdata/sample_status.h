// A status list in the host's X-macro form, for the generator's enum lines.
#define SAMPLE_STATUS_LIST(X) \
  X(Fine, 0) \
  X(Broken, 7) \
  X(AlsoBroken, 7) \
  X(Below, -2)
#define OTHER_LIST(X) X(Ignored, 1)
