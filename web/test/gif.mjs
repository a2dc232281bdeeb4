// Reads the animated GIFs the tests compare, written here apart from the
// program's own reader: the images with where each ends in the file, and
// the picture a viewer shows after the last.

// Global table, graphic controls and images without tables of their own,
// not interlaced. Each image: {left, top, width, height, delay,
// transparent, end (the offset just past its data), indexes}.
export function readGif(bytes) {
  if (bytes.toString('latin1', 0, 6) !== 'GIF89a') throw new Error('not a GIF89a');
  const width = bytes.readUInt16LE(6), height = bytes.readUInt16LE(8);
  const tableSize = 2 << (bytes[10] & 7);
  const palette = bytes.subarray(13, 13 + 3 * tableSize);
  const images = [];
  let at = 13 + 3 * tableSize, delay = 0, transparent = -1;
  const skipBlocks = () => {
    while (bytes[at] !== 0) at += bytes[at] + 1;
    at += 1;
  };
  for (;;) {
    const kind = bytes[at++];
    if (kind === 0x3b) break;
    if (kind === 0x21) {
      if (bytes[at] === 0xf9) {
        delay = bytes.readUInt16LE(at + 3);
        transparent = bytes[at + 2] & 1 ? bytes[at + 5] : -1;
      }
      at += 1;
      skipBlocks();
    } else if (kind === 0x2c) {
      const image = { left: bytes.readUInt16LE(at), top: bytes.readUInt16LE(at + 2), width: bytes.readUInt16LE(at + 4),
        height: bytes.readUInt16LE(at + 6), delay, transparent };
      at += 9;
      const minimum = bytes[at++];
      const data = [];
      while (bytes[at] !== 0) {
        data.push(bytes.subarray(at + 1, at + 1 + bytes[at]));
        at += bytes[at] + 1;
      }
      at += 1;
      image.end = at;
      image.indexes = decodeLzw(Buffer.concat(data), minimum, image.width * image.height);
      images.push(image);
      delay = 0;
      transparent = -1;
    } else {
      throw new Error(`unexpected block ${kind} at ${at - 1}`);
    }
  }
  return { width, height, palette, images };
}

function decodeLzw(data, minimum, count) {
  const clear = 1 << minimum, end = clear + 1;
  const prefix = new Int32Array(4096), suffix = new Uint8Array(4096), first = new Uint8Array(4096);
  const stack = new Uint8Array(4096), out = new Uint8Array(count);
  for (let i = 0; i < clear; ++i) suffix[i] = first[i] = i;
  let width = minimum + 1, next = clear + 2, previous = -1, written = 0, bits = 0, bitCount = 0, at = 0;
  for (;;) {
    while (bitCount < width && at < data.length) {
      bits |= data[at++] << bitCount;
      bitCount += 8;
    }
    if (bitCount < width) break;
    const code = bits & ((1 << width) - 1);
    bits >>>= width;
    bitCount -= width;
    if (code === clear) {
      width = minimum + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code === end) break;
    if (previous >= 0 && next < 4096) {
      if (code > next) throw new Error(`bad LZW code ${code}`);
      prefix[next] = previous;
      first[next] = first[previous];
      suffix[next] = code === next ? first[previous] : first[code];
      ++next;
    }
    let depth = 0;
    for (let c = code; ; c = prefix[c]) {
      stack[depth++] = suffix[c];
      if (c < clear) break;
    }
    while (depth > 0) out[written++] = stack[--depth];
    if (next >= 1 << width && width < 12) ++width;
    previous = code;
  }
  if (written !== count) throw new Error(`${written} of ${count} pixels`);
  return out;
}

// The picture shown after the last image, as RGB.
export function finalPicture(gif) {
  const indexes = new Uint8Array(gif.width * gif.height);
  for (const image of gif.images) {
    for (let y = 0; y < image.height; ++y) {
      for (let x = 0; x < image.width; ++x) {
        const index = image.indexes[y * image.width + x];
        if (index !== image.transparent) indexes[(image.top + y) * gif.width + image.left + x] = index;
      }
    }
  }
  const rgb = new Uint8Array(3 * indexes.length);
  for (let i = 0; i < indexes.length; ++i) rgb.set(gif.palette.subarray(3 * indexes[i], 3 * indexes[i] + 3), 3 * i);
  return rgb;
}
