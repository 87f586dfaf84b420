// The voice input group of the AI provider settings page; every change is stored at once.
import { useAiSettings } from '../ai';
import { useVoiceSettings } from './voiceSettings';

export function VoiceSettingsPanel() {
  const settings = useVoiceSettings();
  const keySet = useAiSettings((s) => s.openaiApiKey.trim() !== '');
  return (
    <section className="vellora-settings-group">
      <h3>語音輸入</h3>
      <p className="vellora-import-hint">
        {'按卡片工具列上的麥克風開始講,停止後會把錄音送到上面那組 API 端點轉成文字。'}
        <b>錄音會離開這台電腦</b>
        {
          ',只在你主動按下錄音時發生。 那張卡正在編輯就插在游標處,沒在編輯就接在筆記區最後一行。 Ctrl+Shift+M 也行:有卡在編輯就進那張,沒有就開一張新卡。'
        }
      </p>
      {keySet ? null : (
        <p className="vellora-settings-error">還沒填 API Key —— 語音轉文字需要它(即使「問 AI」你是用本機 CLI)。</p>
      )}
      <label className="vellora-settings-label">
        轉錄模型
        <input
          className="vellora-settings-field"
          placeholder="whisper-1"
          spellCheck={false}
          value={settings.voiceModel}
          onChange={(e) => settings.update({ voiceModel: e.target.value })}
        />
      </label>
      <p className="vellora-import-hint">OpenAI 是 whisper-1;自架或其他廠商可能叫別的名字。</p>
      <label className="vellora-settings-label">
        語言
        <input
          className="vellora-settings-field"
          placeholder="zh"
          spellCheck={false}
          value={settings.voiceLanguage}
          onChange={(e) => settings.update({ voiceLanguage: e.target.value })}
        />
      </label>
      <p className="vellora-import-hint">指定語言比自動偵測準也快。留空 = 自動偵測。</p>
      <label className="vellora-settings-label">
        專有名詞表
        <textarea
          className="vellora-settings-field"
          rows={2}
          placeholder="林語安, 卡片盒筆記法, Tavik"
          value={settings.voiceVocabulary}
          onChange={(e) => settings.update({ voiceVocabulary: e.target.value })}
        />
      </label>
      <p className="vellora-import-hint">人名、書名、品牌寫在這裡,轉錄時會優先採用你的寫法。</p>
      <label className="vellora-settings-label">
        <input
          type="checkbox"
          checked={settings.voicePolish}
          onChange={(e) => settings.update({ voicePolish: e.target.checked })}
        />
        轉完讓 AI 整理一次(刪贅字、斷句、補標點)
      </label>
      <p className="vellora-import-hint">
        {
          '走你上面選的 AI 引擎,所以用本機 CLI 的話不另外花 API 錢。只做最小修整, 不改語氣、不加標題;整理失敗會原樣給你逐字稿。'
        }
      </p>
    </section>
  );
}
