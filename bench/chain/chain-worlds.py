# Writes the worlds of script-chain-bench.sh: KIND (string, url or alone) MAKERS OUT.
import sys, os
def string_world(makers, counter_only=False):
    make = ("function make() { var t = 'Script { field SFInt32 d ' + (d - 1) + ' field SFNode g NULL "
            "field SFString q ' + q + b + q + q + ' field SFString b ' + q + b + b + q + ' field "
            "SFString c ' + q + c + q + ' url ' + q + 'vrmlscript:' + c + q + ' }'; var m = "
            "Browser.createVrmlFromString(t); if (m) { m[0].g = g; g.addChildren = m; } }")
    made = "function initialize() { if (d == 0) { while (true) { } } make(); } " + make
    a = '' if counter_only else ('''DEF A Script { eventIn SFTime tick field SFFloat made 0 field SFInt32 d %d field SFNode g USE G
  field SFString q "\\"" field SFString b "\\\\" field SFString c "%s"
  url "vrmlscript: function tick(v) { made++; make(); } %s" }
ROUTE C.time TO A.tick
''' % (makers, made, make))
    return '''#VRML V2.0 utf8
DEF C TimeSensor { loop TRUE }
DEF G Group { }
%s
DEF K Script { eventIn SFTime tick field SFFloat n 0 field SFTime t0 0
  url "vrmlscript: function tick(v) { if (n == 0) t0 = new Date().getTime(); n++; if (n %% 60 == 0) print('K ' + n + ' ' + (new Date().getTime() - t0)); }" }
ROUTE C.time TO K.tick
''' % a

def url_world(makers, folder):
    # link-k.wrl: a Group the next link goes into, and a Script whose initialize asks for it.
    # link-k.wrl: a Script R that keeps what arrives, and a Script whose initialize asks for the
    # next link into R.
    for k in range(makers + 1):
        if k == 0:
            body = "function initialize() { while (true) { } }"
        else:
            body = "function initialize() { Browser.createVrmlFromURL('link-%d.wrl', r, 'got'); }" % (k - 1)
        with open(os.path.join(folder, 'link-%d.wrl' % k), 'w') as f:
            f.write('#VRML V2.0 utf8\nDEF R Script { eventIn MFNode got field MFNode kids [ ] url "vrmlscript: function got(v) { kids = v; }" }\n'
                    'Script { field SFNode r USE R url "vrmlscript: %s" }\n' % body)
    return '''#VRML V2.0 utf8
DEF C TimeSensor { loop TRUE }
DEF G Group { }
DEF A Script { eventIn SFTime tick field SFFloat made 0 field SFNode g USE G
  url "vrmlscript: function tick(v) { made++; Browser.createVrmlFromURL('link-%d.wrl', g, 'addChildren'); }" }
ROUTE C.time TO A.tick
DEF K Script { eventIn SFTime tick field SFFloat n 0 field SFTime t0 0
  url "vrmlscript: function tick(v) { if (n == 0) t0 = new Date().getTime(); n++; if (n %% 60 == 0) print('K ' + n + ' ' + (new Date().getTime() - t0)); }" }
ROUTE C.time TO K.tick
''' % makers

kind, makers, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
folder = os.path.dirname(os.path.abspath(out))
text = string_world(makers) if kind == 'string' else url_world(makers, folder) if kind == 'url' else string_world(0, True)
open(out, 'w').write(text)
