#include "velmora/ai/catalog.hpp"

namespace velmora::ai {

namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

constexpr std::string_view kMoonshot[] = {"moonshotai"};
constexpr std::string_view kZai[] = {"z-ai"};
constexpr std::string_view kGroq[] = {"groq"};

}  // namespace

const std::array<LocalModel, 5> LOCAL_MODELS = {{
    {"qwen3:14b", "Qwen3 14B", "Default local agent", {"qwen3:14b", "qwen3-14b"}},
    {"qwen3:32b", "Qwen3 32B", "Stronger local quality", {"qwen3:32b", "qwen3-32b"}},
    {"llama3.3:70b", "Llama 3.3 70B", "High-end local (needs RAM/GPU)", {"llama3.3:70b", "llama-3.3-70b"}},
    {"gpt-oss:20b", "GPT-OSS 20B", "Compact open reasoning", {"gpt-oss:20b", "gpt-oss-20b"}},
    {"gpt-oss:120b", "GPT-OSS 120B", "Best open local (heavy)", {"gpt-oss:120b", "gpt-oss-120b"}},
}};

const std::array<OpenRouterModel, 23> OPENROUTER_MODELS = {{
    {"openai/gpt-5.5", "GPT-5.5", "OpenAI", "Frontier (prior gen)", std::nullopt},
    {"openai/gpt-5.6-sol", "GPT-5.6", "OpenAI", "Cloud default", std::nullopt},
    {"google/gemini-3.5-flash", "Gemini 3.5 Flash", "Google", "Fast agent / coding", std::nullopt},
    {"google/gemini-3.1-pro-preview", "Gemini 3.1 Pro", "Google", "Strongest reasoning + vision", std::nullopt},
    {"google/gemini-3-flash-preview", "Gemini 3 Flash", "Google", "Speed + grounding", std::nullopt},
    {"anthropic/claude-sonnet-4", "Claude Sonnet 4", "Anthropic", "Workhorse (4.x line)", std::nullopt},
    {"anthropic/claude-sonnet-4.5", "Claude Sonnet 4.5", "Anthropic", "Mid Sonnet", std::nullopt},
    {"anthropic/claude-sonnet-4.6", "Claude Sonnet 4.6", "Anthropic", "Latest Sonnet 4.x", std::nullopt},
    {"anthropic/claude-opus-4.8", "Claude Opus 4.8", "Anthropic", "Deep agentic / coding", std::nullopt},
    {"anthropic/claude-fable-5", "Claude Fable 5", "Anthropic", "Best agent quality", std::nullopt},
    {"x-ai/grok-4.5", "Grok 4.5", "xAI", "Flagship coding / agents", std::nullopt},
    {"x-ai/grok-4.3", "Grok 4.3", "xAI", "General, large context", std::nullopt},
    {"x-ai/grok-4.20", "Grok 4.20 Reasoning", "xAI", "Fast agentic tool calling", std::nullopt},
    {"moonshotai/kimi-k3", "Kimi K3", "Kimi", "Vision + 1M context", ProviderRouting{kMoonshot, false}},
    {"moonshotai/kimi-k2.6", "Kimi K2.6", "Kimi", "General agent / multimodal", ProviderRouting{kMoonshot, false}},
    {"moonshotai/kimi-k2.7-code", "Kimi K2.7 Code", "Kimi", "Coding specialist", ProviderRouting{kMoonshot, false}},
    {"moonshotai/kimi-k2.7-code-highspeed", "Kimi K2.7 Code Highspeed", "Kimi", "Fast coding variant",
     ProviderRouting{kMoonshot, false}},
    {"z-ai/glm-5", "GLM-5", "GLM", "Flagship agentic", ProviderRouting{kZai, false}},
    {"z-ai/glm-5.1", "GLM-5.1", "GLM", "Refined flagship", ProviderRouting{kZai, false}},
    {"z-ai/glm-5.2", "GLM-5.2", "GLM", "Latest coding / 1M ctx", ProviderRouting{kZai, false}},
    {"z-ai/glm-4.5", "GLM-4.5", "GLM", "Prior open workhorse", ProviderRouting{kZai, false}},
    {"openai/gpt-oss-120b", "GPT-OSS 120B", "Open weight", "Fast/cheap iteration (Groq)",
     ProviderRouting{kGroq, false}},
    {"meta-llama/llama-3.3-70b-instruct", "Llama 3.3 70B", "Open weight", "Reliable general + tools",
     ProviderRouting{kGroq, false}},
}};

const LocalModel* local_model(std::string_view id) {
  const std::string_view t = trim(id);
  for (const LocalModel& m : LOCAL_MODELS) {
    for (std::string_view form : m.installed_ids) {
      if (form == t) return &m;
    }
  }
  return nullptr;
}

const OpenRouterModel* openrouter_model(std::string_view id) {
  const std::string_view t = trim(id);
  for (const OpenRouterModel& m : OPENROUTER_MODELS) {
    if (m.id == t) return &m;
  }
  return nullptr;
}

bool id_matches(std::string_view installed, std::string_view wanted) {
  const std::string_view t = trim(installed);
  if (t == wanted) return true;
  if (t.size() > wanted.size() && t.ends_with(wanted)) {
    const char before = t[t.size() - wanted.size() - 1];
    if (before == '/' || before == ':') return true;
  }
  if (t.size() > wanted.size() && t.starts_with(wanted)) {
    const char next = t[wanted.size()];
    if (next == ':' || next == '-') return true;
  }
  return false;
}

std::optional<std::string> resolve_local_installed_id(std::string_view id, std::span<const std::string> installed) {
  const LocalModel* row = local_model(id);
  if (row == nullptr) return std::nullopt;
  for (std::string_view form : row->installed_ids) {
    for (const std::string& reported : installed) {
      if (id_matches(reported, form)) return reported;
    }
  }
  return std::nullopt;
}

std::vector<LocalAvailability> local_models_availability(std::span<const std::string> installed) {
  std::vector<LocalAvailability> out;
  out.reserve(LOCAL_MODELS.size());
  for (const LocalModel& m : LOCAL_MODELS) {
    auto hit = resolve_local_installed_id(m.id, installed);
    out.push_back(LocalAvailability{&m, hit.has_value(), std::move(hit)});
  }
  return out;
}

}  // namespace velmora::ai
