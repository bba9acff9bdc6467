// The object store: buckets of named objects. `experimentos-lab` holds the
// laboratory packages (anonymous key reads and writes); `releases` holds the
// program's installers and `pacotes` the content packages, both public to read
// and written only with the service key.
// The caller holds the database lock.
#pragma once

#include <optional>
#include <string>

#include "servidor/banco.h"
#include "servidor/resposta.h"

namespace vorelian::servidor {

// Stores `conteudo` at `caminho`; without `substituir` an object already there
// is refused (409). Answers {"Key": "<bucket>/<caminho>"}.
Saida enviar_objeto(Banco& banco, const std::string& bucket, const std::string& caminho,
                    const std::string& conteudo, const std::string& tipo, bool substituir,
                    Papel papel);

// The object's bytes with the type it was stored with; 404 when missing.
// Without a role (no key given) only public buckets can be read.
Saida obter_objeto(Banco& banco, const std::string& bucket, const std::string& caminho,
                   std::optional<Papel> papel);

// Removes the objects named in the body's "prefixes" (exact names) and answers
// them as a JSON array; names that match nothing are left out.
Saida apagar_objetos(Banco& banco, const std::string& bucket, const std::string& corpo,
                     Papel papel);

}  // namespace vorelian::servidor
