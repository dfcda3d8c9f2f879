# SPDX-License-Identifier: MIT
"""The picture files of the bench data sets."""
import os


def write_pictures(folder, count, size, rng):
    """FOLDER/1.jpg ... COUNT.jpg of SIZE random bytes from RNG, each kept when
    it is already there with that size (the bytes are the same every run)."""
    os.makedirs(folder, exist_ok=True)
    for i in range(1, count + 1):
        data = rng.randbytes(size)
        path = os.path.join(folder, f"{i}.jpg")
        if not os.path.exists(path) or os.path.getsize(path) != size:
            with open(path, "wb") as f:
                f.write(data)
