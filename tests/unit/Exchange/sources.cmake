# Unit tests of Exchange.
set(ROOM_SOURCES
  BundleSafetyTests.cpp
  CanonicalJsonTests.cpp
  DvnEnvelopeTests.cpp
  FakeSigningService.cpp
  LocalHttpServer.cpp
  PayloadSectionsTests.cpp
  SignedExchangeTests.cpp
  SigningClientTests.cpp
  TestSigningKey.cpp
)
