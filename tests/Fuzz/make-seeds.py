#!/usr/bin/env python3
# Writes the hand-made seeds of the fuzz corpora (small real inputs of each kind and the
# hostile ones found by hand) into corpus/<target>/seed-*. Inputs the fuzzers found stay
# beside them under their own names; run once after changing a seed here.
import base64, json, os, struct, zlib

here = os.path.dirname(os.path.abspath(__file__))

def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
        f.write(data)

def pretty(value):
    return (json.dumps(value, indent=4, ensure_ascii=False) + '\n').encode('utf-8')

HASH = 'a' * 64
U1 = '0F8FAD5B-D9CB-469F-A165-70867728950E'
U2 = '7C9E6679-7425-40DE-944B-E07FC1F90AE7'

def clip_text(text, **extra):
    record = {'id': U1, 'kind': 'text', 'contentHash': HASH, 'createdAt': '2026-03-01T10:20:30Z',
              'sourceApplicationName': 'Text Editor', 'sourceBundleIdentifier': 'org.gnome.TextEditor',
              'text': text, 'fileURLs': [], 'storageBytes': len(text.encode()), 'semanticStorageBytes': 0}
    record.update(extra)
    return record

image = {'id': U2, 'kind': 'image', 'contentHash': 'b' * 64, 'createdAt': '2026-03-01T10:21:00Z',
         'imageFilename': 'b' * 64 + '.png', 'recognizedText': 'Total 42', 'fileURLs': [],
         'storageBytes': 1234, 'semanticStorageBytes': 0,
         'detectedBarcodes': [{'payload': 'https://example.com', 'symbology': 'VNBarcodeSymbologyQR'}]}
files = {'id': '1B4E28BA-2FA1-11D2-883F-0016D3CCA427', 'kind': 'files', 'contentHash': 'c' * 64,
         'createdAt': '2026-03-01T10:22:00Z', 'fileURLs': ['file:///home/user/a%20b.txt', 'file:///tmp/x'],
         'storageBytes': 30, 'semanticStorageBytes': 0}
rich = clip_text('Hello', richTextRepresentations={'public.html': base64.b64encode(b'<b>Hello</b>').decode(),
                                                  'public.rtf': base64.b64encode(b'{\\rtf1 Hello}').decode()},
                 name='Greeting', tags=['work', 'mail'], note='a note', transformName='Summarize')
plain = pretty([clip_text('مرحبا بالعالم — 日本語のテキスト'), image, files, rich])
write('clipboard_history', 'records.json', plain)
write('clipboard_history', 'empty-array.json', '[\n]\n')
write('clipboard_history', 'empty-file.json', b'')
write('clipboard_history', 'truncated.json', plain[: len(plain) * 2 // 3])
at = plain.index('Hello'.encode()) + 2
write('clipboard_history', 'one-ff-byte.json', plain[:at] + b'\xff' + plain[at + 1:])
write('clipboard_history', 'nan.json', plain.replace(b'"storageBytes": 1234', b'"storageBytes": NaN'))
write('clipboard_history', 'raw-control-chars.json',
      pretty([clip_text('tab\u0001end')]).replace(b'tab\\u0001end', b'tab\tline\nnul\x00end'))
write('clipboard_history', 'fractional-seconds.json', pretty([clip_text('x', createdAt='2026-03-01T10:20:30.125Z')]))
write('clipboard_history', 'unknown-kind.json', pretty([clip_text('x', kind='video'), clip_text('y')]))
no_hash = clip_text('x')
del no_hash['contentHash']
write('clipboard_history', 'missing-hash.json', pretty([no_hash, clip_text('y')]))
write('clipboard_history', 'not-array.json', '{"records": []}')
write('clipboard_history', 'bom.json', b'\xef\xbb\xbf' + pretty([clip_text('bom')]))
write('clipboard_history', 'path-in-image-name.json', pretty([dict(image, imageFilename='../../etc/passwd')]))
write('clipboard_history', 'huge-numbers.json',
      pretty([clip_text('n', storageBytes=1e300, semanticStorageBytes=-5)]).replace(b'1e+300', b'1e999'))

shot = {'id': U1, 'createdAt': '2026-03-02T08:00:00Z', 'imageFilename': U1.lower() + '.png',
        'pixelWidth': 1920, 'pixelHeight': 1080, 'storageBytes': 50000}
shot2 = dict(shot, id=U2, imageFilename='d' * 64 + '.png', pixelsPerPoint=2.0, recognizedText='Name\tQty',
             table={'rows': [['Name', 'Qty'], ['Apple', '3']]}, name='Invoice', tags=['receipts'], note='n',
             detectedBarcodes=[{'payload': '4006381333931', 'symbology': 'VNBarcodeSymbologyEAN13'}])
shots = pretty([shot, shot2])
write('screenshot_history', 'records.json', shots)
write('screenshot_history', 'truncated.json', shots[: len(shots) // 2])
write('screenshot_history', 'nan-scale.json', shots.replace(b'"pixelsPerPoint": 2.0', b'"pixelsPerPoint": NaN'))
write('screenshot_history', 'zero-size.json', pretty([dict(shot, pixelWidth=0, pixelHeight=-1)]))
write('screenshot_history', 'empty-file.json', b'')

snippet = {'id': U1, 'name': 'Signature', 'text': 'Kind regards,\nA. User', 'createdAt': '2026-01-01T00:00:00Z',
           'updatedAt': '2026-01-02T00:00:00Z', 'tags': ['mail'], 'note': 'n', 'lastUsedAt': '2026-02-01T00:00:00Z'}
snippets = pretty([snippet, dict(snippet, id=U2, name='住所', text='東京都')])
write('snippet_history', 'records.json', snippets)
write('snippet_history', 'truncated.json', snippets[:-20])
write('snippet_history', 'raw-tab.json', snippets.replace(b'Kind regards,\\nA. User', b'Kind\tregards'))
write('snippet_history', 'duplicate-ids.json', pretty([snippet, snippet]))

settings = {'schemaVersion': 5, 'clipboardLimit': 500, 'clipboardRetentionDays': 90, 'captureSourceContext': True,
            'screenshotLimit': 100, 'screenshotRetentionDays': 30, 'storageBudgetBytes': 524288000,
            'preferredOCRLanguages': ['ja-JP', 'en-US'], 'preferredTranslationLanguages': ['ja', 'en']}
write('settings_file', 'defaults.json', pretty(settings))
write('settings_file', 'limit-zero.json', pretty(dict(settings, clipboardLimit=0, screenshotLimit=-3)))
write('settings_file', 'retention-out-of-range.json', pretty(dict(settings, clipboardRetentionDays=100000,
                                                                   screenshotRetentionDays=-1)))
write('settings_file', 'wrong-types.json', pretty(dict(settings, clipboardLimit='500', captureSourceContext=1,
                                                        preferredOCRLanguages='en')))
write('settings_file', 'fractional-limit.json', pretty(dict(settings, clipboardLimit=2500.5, storageBudgetBytes=1e30)))
write('settings_file', 'old-schema.json', pretty({'schemaVersion': 1, 'customActions': [
    {'name': 'Turn into bullets', 'keyEquivalent': 'l', 'prompt': 'bullets'}]}))
write('settings_file', 'nan.json', pretty(settings).replace(b'"clipboardLimit": 500', b'"clipboardLimit": NaN'))
write('settings_file', 'truncated.json', pretty(settings)[:40])
write('settings_file', 'not-object.json', '[1, 2, 3]')
# One key with a value: a control byte chooses the key, the rest is the value.
write('settings_file', 'key-shortcuts.json', b'\x0b{"showLibrary": {"keyCode": 9, "modifiers": 768}}')
write('settings_file', 'key-onboarding.json', b'\x0c{"step": 99, "version": -1}')

def event(data, end='\n'):
    return 'data: ' + data + end + end

def chunk(text):
    return json.dumps({'choices': [{'delta': {'content': text}}]})

stream = event(chunk('Hello')) + event(chunk(', world')) + event(json.dumps(
    {'choices': [{'delta': {}, 'finish_reason': 'stop'}]})) + event('[DONE]')
# event_stream: a limit byte, a cut count with its offsets, then the stream.
def cuts(offsets):
    return bytes([len(offsets)]) + b''.join(struct.pack('<H', o) for o in offsets)
write('event_stream', 'lf.txt', b'\xff' + cuts([3, 17, 40]) + stream.encode())
write('event_stream', 'crlf-split.txt', b'\xff' + cuts([6, 7]) + stream.replace('\n', '\r\n').encode())
write('event_stream', 'cr.txt', b'\x02' + cuts([]) + stream.replace('\n', '\r').encode())
write('event_stream', 'comments-fields.txt', b'\x10' + cuts([1]) +
      b': keep-alive\nevent: message\nid: 7\nretry: 10\ndata\ndata:x\ndata: two\ndata:  lines\n\n')
write('event_stream', 'no-final-blank.txt', b'\x01' + cuts([5]) + b'data: [DONE]')
write('event_stream', 'long-line.txt', b'\x00' + cuts([2]) + b'data: ' + b'x' * 300 + b'\n\n')
# model_answer: a status and mode byte (high bit: guided), cuts, then the body.
write('model_answer', 'stream.txt', b'\x00' + cuts([10, 30]) + stream.encode())
write('model_answer', 'stream-500-done.txt', b'\x09' + cuts([]) + stream.encode())
write('model_answer', 'stream-error.txt', b'\x00' + cuts([]) + (event(chunk('Hi')) + event('{"error": {"message": "x"}}')).encode())
write('model_answer', 'stream-not-json.txt', b'\x00' + cuts([]) + event('{not json').encode())
write('model_answer', 'stream-cut.txt', b'\x00' + cuts([]) + event(chunk('Hello'))[:-1].encode())
write('model_answer', 'stream-raw-control.txt', b'\x00' + cuts([]) +
      b'data: {"choices":[{"delta":{"content":"a\tb\x01"}}]}\n\ndata: [DONE]\n\n')
write('model_answer', 'stream-nan.txt', b'\x00' + cuts([]) + b'data: {"choices":[{"delta":{"content":NaN}}]}\n\n')
write('model_answer', 'stream-text-too-long.txt', b'\x00' + cuts([]) + ''.join(event(chunk('y' * 900)) for _ in range(4)).encode())
guided = json.dumps({'choices': [{'message': {'content': json.dumps({'tags': ['a', 'b']})}, 'finish_reason': 'stop'}]})
write('model_answer', 'guided.json', b'\x80' + cuts([7]) + guided.encode())
write('model_answer', 'guided-not-object.json', b'\x80' + cuts([]) + b'{"choices":[{"message":{"content":"[1,2]"}}]}')
write('model_answer', 'guided-500.json', b'\x89' + cuts([]) + b'{"error":{"message":"boom"}}')

# http_answer: a byte whose low bit says the connection closed after the answer, cuts,
# then the raw answer, status line and header included.
OK = b'HTTP/1.1 200 OK\r\n'
def chunked(pieces, size=lambda n: b'%x' % n):
    return b''.join(size(len(p)) + b'\r\n' + p + b'\r\n' for p in pieces) + b'0\r\n\r\n'
def gzipped(pieces):
    coder = zlib.compressobj(wbits=31)
    out = [coder.compress(p) + coder.flush(zlib.Z_SYNC_FLUSH) for p in pieces[:-1]]
    return out + [coder.compress(pieces[-1]) + coder.flush()]
events = [event(chunk('Hello')).encode(), event(chunk(', world')).encode(), event('[DONE]').encode()]
gzip_events = gzipped(events)
write('http_answer', 'counted.txt', b'\x00' + cuts([5, 20]) + OK + b'Content-Length: 5\r\n\r\nhello')
write('http_answer', 'chunked-trailers.txt', b'\x00' + cuts([40]) + OK + b'Transfer-Encoding: chunked\r\n\r\n'
      b'5;x=y\r\nhello\r\n3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n')
write('http_answer', 'leading-zeros.txt', b'\x00' + cuts([]) + OK + b'Transfer-Encoding: chunked\r\n\r\n' +
      chunked([b'0123456789'], lambda n: b'00000000000000000000%x' % n))
write('http_answer', 'equal-lengths.txt', b'\x00' + cuts([]) + OK + b'Content-Length: 35, 35\r\n\r\n' + b'x' * 35)
write('http_answer', 'gzip-stream.txt', b'\x00' + cuts([60]) + OK +
      b'Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n' + chunked(gzip_events))
write('http_answer', 'two-transfer-encodings.txt', b'\x00' + cuts([]) + OK +
      b'Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n' + chunked(gzip_events))
write('http_answer', 'deflate.txt', b'\x01' + cuts([]) + OK + b'Content-Encoding: deflate\r\n\r\n' +
      zlib.compress(b''.join(events)))
write('http_answer', 'gzip-cut.txt', b'\x01' + cuts([]) + OK + b'Content-Encoding: gzip\r\n\r\n' +
      b''.join(gzip_events[:2]))
write('http_answer', 'interim.txt', b'\x00' + cuts([3]) +
      b'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok')
write('http_answer', 'to-close.txt', b'\x01' + cuts([]) + b'HTTP/1.0 200 OK\nContent-Type: text/event-stream\n\n' +
      b''.join(events))
write('http_answer', 'sixteen-digit-chunk.txt', b'\x00' + cuts([]) + OK +
      b'Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nab')
write('http_answer', 'chunks-cut.txt', b'\x01' + cuts([]) + OK + b'Transfer-Encoding: chunked\r\n\r\n5\r\nhel')
write('http_answer', 'folded-header.txt', b'\x00' + cuts([]) + OK + b'X-A: 1\r\n  continued\r\n\r\n')
write('http_answer', 'lengths-differ.txt', b'\x00' + cuts([]) + OK + b'Content-Length: 2, 3\r\n\r\nab')
write('http_answer', 'no-content-gzip.txt', b'\x00' + cuts([]) +
      b'HTTP/1.1 204 No Content\r\nContent-Encoding: gzip\r\n\r\n')
# model_answer with bit 0x40: the input writes the whole answer, status line and header.
write('model_answer', 'raw-gzip-stream.txt', b'\x40' + cuts([30, 90]) + OK +
      b'Content-Type: text/event-stream\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n' +
      chunked(gzip_events))
write('model_answer', 'raw-leading-zeros.txt', b'\x40' + cuts([]) + OK + b'Transfer-Encoding: chunked\r\n\r\n' +
      chunked(events, lambda n: b'0000000000%x' % n))
write('model_answer', 'raw-interim-then-500.txt', b'\x40' + cuts([]) +
      b'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Error\r\nContent-Length: 4\r\n\r\noops')
write('model_answer', 'raw-guided-equal-lengths.txt', b'\xc0' + cuts([]) + OK + b'Content-Length: %d, %d\r\n\r\n'
      % (len(guided), len(guided)) + guided.encode())

def png(width, height, rows, color_type=2):
    raw = b''.join(b'\x00' + row for row in rows)
    def chunk_(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk_(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, color_type, 0, 0, 0))
            + chunk_(b'IDAT', zlib.compress(raw)) + chunk_(b'IEND', b''))

# The 8x6 gradient that made the barcode reader throw, as it was copied.
tiny = base64.b64decode('iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAbElEQVR4nA3JMRXEMAxEwegZxnXG8RsDCAcxMRMjEIWlIApqAkAQztPO8/3eEcxgBR7s4AQKnk8MMcUSLrY4QrqRjGQmK/FkJydR3ihGMYtVeLGLU6huNKOZzWq82c1p1DeMYUxjGW5s4xgy/pqyQBEI8EfUAAAAAElFTkSuQmCC')
gradient = png(4, 3, [bytes([x * 60, y * 80, 128] * 1)[:3] * 4 for y in range(3) for x in [0]][:3])
bmp_pixels = b'\x00\x00\xff' * 2 + b'\x00\x00'  # one row of two pixels, padded
bmp = (b'BM' + struct.pack('<IHHI', 14 + 40 + len(bmp_pixels), 0, 0, 54) +
       struct.pack('<IiiHHIIiiII', 40, 2, 1, 1, 24, 0, len(bmp_pixels), 2835, 2835, 0, 0) + bmp_pixels)
gif = base64.b64decode('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7')
jpeg = base64.b64decode(
    '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////////////////////////////////////////////wgALCAABAAEBAREA/8QAFBABAAAAAAAAAAAAAAAAAAAAAP/aAAgBAQABPxA=')
tiff = b'II*\x00\x08\x00\x00\x00' + b'\x00\x00'
svg = b'<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><image href="file:///etc/passwd"/></svg>'
for name, data in [('tiny-gradient.png', tiny), ('gradient.png', gradient), ('red.bmp', bmp), ('pixel.gif', gif),
                   ('pixel.jpg', jpeg), ('header-only.tiff', tiff), ('file-reference.svg', svg),
                   ('truncated.png', tiny[:40]), ('huge-dimensions.png', png(60000, 60000, [b'\x00\x00\x00'])),
                   ('ico-header.ico', b'\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00\x01\x00\x20\x00' + b'\x00' * 10)]:
    write('clipboard_image', name, data)
write('barcode_reader', 'tiny-gradient.png', b'\x00' + tiny)
write('barcode_reader', 'gradient.png', b'\x00' + gradient)
# Raw gray pixels: bars of a one-dimensional code, and noise.
bars = bytes(([0] * 3 + [255] * 2 + [0] + [255] * 3) * 7)[:63]
write('barcode_reader', 'bars.raw', b'\x01' + bytes([len(bars) - 1]) + bars * 20)
write('barcode_reader', 'noise.raw', b'\x01\x0f' + bytes((i * 37 + 11) % 256 for i in range(16 * 16)))

# clipboard_targets: the target index (see ClipboardContentTargets.cpp), then its bytes.
targets = ['text/uri-list', 'text/x-moz-url', 'x-special/gnome-copied-files', 'text/html', 'text/rtf',
           'application/rtf', 'UTF8_STRING', 'STRING', 'TEXT/UTF8_STRING', 'TEXT/STRING', 'TEXT/COMPOUND_TEXT',
           'utf-8', 'utf-16', 'latin-1', 'text/plain', 'password-hint']
def target(name, data):
    index = targets.index(name)
    return struct.pack('<H', index) + data
write('clipboard_targets', 'uri-list.txt', target('text/uri-list',
      b'# comment\r\nfile:///home/user/a%20b.txt\r\nhttps://example.com/?q=1#x\r\n\r\nnot a url\r\nfile:///tmp/%E6%97%A5\x00'))
write('clipboard_targets', 'moz-url-utf16.txt', target('text/x-moz-url',
      '\ufeffhttps://example.com/\nExample'.encode('utf-16-le')))
write('clipboard_targets', 'gnome-files.txt', target('x-special/gnome-copied-files',
      b'cut\nfile:///home/user/a\nhttps://example.com\nfile:///tmp/b c'))
write('clipboard_targets', 'html.txt', target('text/html', b'<meta charset="utf-8"><b>Hello</b> &amp; world'))
write('clipboard_targets', 'html-utf16.txt', target('text/html', '\ufeff<i>日本</i>'.encode('utf-16-le')))
write('clipboard_targets', 'rtf.txt', target('text/rtf', b'{\\rtf1\\ansi{\\fonttbl\\f0 Arial;}\\f0 Hello\\par}'))
write('clipboard_targets', 'utf8-nul-end.txt', target('UTF8_STRING', 'héllo 日本\x00\x00'.encode()))
write('clipboard_targets', 'utf8-invalid.txt', target('UTF8_STRING', b'ab\xff\xfecd'))
write('clipboard_targets', 'utf8-bom.txt', target('utf-8', b'\xef\xbb\xbfbom'))
write('clipboard_targets', 'latin1.txt', target('STRING', b'caf\xe9'))
write('clipboard_targets', 'compound.txt', target('TEXT/COMPOUND_TEXT', b'\x1b%G\xe6\x97\xa5'))
write('clipboard_targets', 'utf16.txt', target('utf-16', '\ufeffwide'.encode('utf-16-le')))
write('clipboard_targets', 'password-hint.txt', target('password-hint', b'secret\n'))

# page_transcript: a word count, then each word's box, paragraph flag and text choice.
def word(x, y, w, h, paragraph, choice):
    return struct.pack('<HHBBBB', x + 200, y + 200, w // 2, h, 0 if paragraph else 1, choice)
table = [word(10, 10, 80, 20, True, 0), word(300, 10, 40, 20, False, 1),
         word(10, 40, 60, 20, False, 2), word(300, 40, 40, 20, False, 1),
         word(10, 70, 60, 20, False, 14), word(300, 70, 40, 20, False, 12)]
write('page_transcript', 'table.bin', bytes([len(table)]) + b''.join(table))
mixed = [word(10, 10, 60, 30, True, 3), word(72, 10, 30, 30, False, 4), word(200, 10, 90, 30, False, 6),
         word(300, 10, 50, 30, False, 8), word(10, 120, 60, 30, True, 9), word(10, 160, 60, 30, False, 10),
         word(10, 200, 30, 30, False, 16)]
write('page_transcript', 'scripts.bin', bytes([len(mixed)]) + b''.join(mixed))
write('page_transcript', 'overlapping.bin', bytes([3]) + word(0, 0, 0, 0, True, 0) + word(-100, -100, 500, 255, False, 5)
      + struct.pack('<HHBBBB', 0, 0, 255, 255, 0, 210) + b'\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe2\x80\x8f\n\t|')

for name, text in [('password.txt', 'intro\npassword: hunter22\nbye'), ('otp-arabic-digits.txt', 'Your OTP is ١٢٣٤٥٦'),
                   ('nul-before-password.txt', 'intro\x00password: hunter22'),
                   ('rlm-password.txt', '\u200fpassword: hunter22'), ('zwj-key.txt', 'sk-\u200dabcdefgh12345'),
                   ('card.txt', 'card 4111 1111 1111 1111 exp'), ('card-zero-width.txt', '4111\u200b1111\u200b1111\u200b1111'),
                   ('jwt.txt', 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.sig'), ('bearer.txt', 'Authorization: Bearer abcdef123456'),
                   ('env.txt', 'export OPENAI_API_KEY="sk-proj-abcdefghijkl"'), ('private-key.txt', '-----BEGIN RSA PRIVATE KEY-----'),
                   ('japanese.txt', 'パスワード: ひみつ123'), ('plain.txt', 'Meeting notes: buy milk, call Anna at 5.')]:
    write('sensitive_text_screen', name, text)
for name, scope, text in [('code.txt', 0, 'Run `ls -la` then see https://example.com/a?b=1 or mail a@b.org; 3.14 and ١٢٣.'),
                          ('markdown.txt', 2, '# Title\n- item | cell |\n1. first\n> quote'),
                          ('instruction.txt', 1, 'Translate into French, keep 42 and `x_y` as they are.'),
                          ('token-collision.txt', 0, 'CRVLZXQSP0QXZLVRC CRVLZXQ and `code`'),
                          ('arabic-numbers.txt', 1, 'اكتب ١٢٣٫٤ و https://مثال.مصر')]:
    write('protected_text_codec', name, bytes([scope]) + text.encode())
