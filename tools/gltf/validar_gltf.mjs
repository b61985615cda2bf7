// Runs the Khronos glTF validator over every .glb and .gltf given (files, or
// folders searched one level deep) in one process, and prints one line per
// file: errors, warnings, infos and the path, then a total line. Exits 1
// when any file has an error, 2 when the arguments name nothing to check.
//
//   node validar_gltf.mjs FILE.glb DIR ...
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const validator = require('gltf-validator');

function archivos(argumentos) {
  const lista = [];
  for (const a of argumentos) {
    if (fs.statSync(a).isDirectory()) {
      for (const nombre of fs.readdirSync(a).sort())
        if (/\.(glb|gltf)$/i.test(nombre)) lista.push(path.join(a, nombre));
    } else {
      lista.push(a);
    }
  }
  return lista;
}

// External files (.bin, .png beside a .gltf) are read from the file's folder.
function recursoExterno(ruta) {
  return (uri) => fs.promises.readFile(path.resolve(path.dirname(ruta), decodeURIComponent(uri)));
}

const lista = archivos(process.argv.slice(2));
if (lista.length === 0) {
  console.error('validar_gltf: no hay archivos .glb ni .gltf');
  process.exit(2);
}
let errores = 0;
for (const ruta of lista) {
  let informe;
  try {
    informe = await validator.validateBytes(new Uint8Array(fs.readFileSync(ruta)), {
      uri: path.basename(ruta),
      maxIssues: 0,
      externalResourceFunction: recursoExterno(ruta),
    });
  } catch (e) {
    console.log(`1 0 0 ${ruta} ${e}`);
    errores += 1;
    continue;
  }
  const n = informe.issues;
  errores += n.numErrors;
  let linea = `${n.numErrors} ${n.numWarnings} ${n.numInfos} ${ruta}`;
  // The first error's code and place, so a failing run says what broke.
  const primero = n.messages.find((m) => m.severity === 0);
  if (primero) linea += ` ${primero.code} ${primero.pointer ?? ''}`;
  console.log(linea);
}
console.log(`total: ${lista.length} archivos, ${errores} errores`);
process.exit(errores > 0 ? 1 : 0);
