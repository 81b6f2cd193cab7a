velmora_bench(text_bench velmora::text)
