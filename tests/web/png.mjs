// Reads the 8-bit indexed PNG files the headless host writes, as RGBA bytes (alpha 255), and
// says what differs between two such pictures.
import { inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const COLOUR_TYPE_INDEXED = 3;

function paeth(left, up, upLeft) {
  const p = left + up - upLeft;
  const pa = Math.abs(p - left);
  const pb = Math.abs(p - up);
  const pc = Math.abs(p - upLeft);
  if (pa <= pb && pa <= pc) return left;
  return pb <= pc ? up : upLeft;
}

// Undoes the filter of each row (one byte a pixel, so the left neighbour is one byte back).
function unfilter(data, width, height) {
  const indices = Buffer.alloc(width * height);
  let at = 0;
  for (let y = 0; y < height; ++y) {
    const filter = data[at++];
    const row = y * width;
    for (let x = 0; x < width; ++x) {
      const raw = data[at++];
      const left = x > 0 ? indices[row + x - 1] : 0;
      const up = y > 0 ? indices[row - width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[row - width + x - 1] : 0;
      let value;
      switch (filter) {
        case 0: value = raw; break;
        case 1: value = raw + left; break;
        case 2: value = raw + up; break;
        case 3: value = raw + ((left + up) >> 1); break;
        case 4: value = raw + paeth(left, up, upLeft); break;
        default: throw new Error(`row ${y}: unknown PNG filter ${filter}`);
      }
      indices[row + x] = value & 0xff;
    }
  }
  return indices;
}

export function decodeIndexedPng(file) {
  if (!file.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let width = 0;
  let height = 0;
  let palette = null;
  const compressed = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    at += 12 + length;
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== COLOUR_TYPE_INDEXED || body[12] !== 0) {
        throw new Error('not an 8-bit indexed PNG without interlace');
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
  }
  if (width === 0 || palette === null) throw new Error('PNG without a header or palette');
  const indices = unfilter(inflateSync(Buffer.concat(compressed)), width, height);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < indices.length; ++i) {
    const entry = indices[i] * 3;
    if (entry + 2 >= palette.length) throw new Error(`pixel ${i}: colour ${indices[i]} is past the palette`);
    rgba[4 * i] = palette[entry];
    rgba[4 * i + 1] = palette[entry + 1];
    rgba[4 * i + 2] = palette[entry + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}

// What differs between a picture the page showed and the one expected ({width, height, rgba}
// each), or null when they are the same.
export function difference(shown, expected) {
  if (shown.width !== expected.width || shown.height !== expected.height) {
    return `the page's picture is ${shown.width}x${shown.height}, the expected one ${expected.width}x${expected.height}`;
  }
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.rgba.length; i += 4) {
    if (expected.rgba.readUInt32BE(i) !== shown.rgba.readUInt32BE(i)) {
      if (first < 0) first = i / 4;
      ++count;
    }
  }
  if (count === 0) return null;
  const x = first % expected.width;
  const y = Math.floor(first / expected.width);
  const rgb = (p) => [...p.rgba.subarray(4 * first, 4 * first + 3)].join(',');
  return `${count} pixels differ; the first at (${x}, ${y}): ${rgb(shown)} on the page, ` +
    `${rgb(expected)} expected`;
}
